# Read by cpack once for each package generator (CPACK_PROJECT_CONFIG_FILE).
#
# The .deb takes the program and the Debian forms of the documentation (component debian-docs:
# copyright, changelog.gz, the gzip-compressed manual page) in place of the plain forms
# (component plain-docs: LICENSE, the plain manual page). Every other package takes what
# `cmake --install` installs.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VELT_DEB_INSTALL_PROJECTS}")
endif()
