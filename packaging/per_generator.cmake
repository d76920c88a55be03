# Read by cpack once for each package generator (CPACK_PROJECT_CONFIG_FILE).
#
# The .deb takes the program and the Debian forms of the documentation (component debian-docs:
# copyright, changelog.gz, the gzip-compressed manual page) in place of the plain forms
# (component plain-docs: LICENSE, the plain manual page). Every other package takes what
# `cmake --install` installs.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VELT_DEB_INSTALL_PROJECTS}")
endif()

# The source package (the only one that packs directories) holds the files that git tracks, as
# they are in the working tree, and nothing else: no build folder, no stray file. They are
# gathered into a folder of the build tree first, packed from there.
if(CPACK_INSTALLED_DIRECTORIES AND CPACK_VELT_GIT)
  execute_process(COMMAND ${CPACK_VELT_GIT} -c core.quotePath=false ls-files
                  WORKING_DIRECTORY ${CPACK_VELT_SOURCE_DIR}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE tracked ERROR_QUIET)
  if(NOT failed)
    file(REMOVE_RECURSE ${CPACK_VELT_SOURCE_STAGING})
    string(REPLACE "\n" ";" tracked "${tracked}")
    foreach(file IN LISTS tracked)
      # A tracked file deleted in the working tree is not packed.
      if(file STREQUAL "" OR NOT EXISTS ${CPACK_VELT_SOURCE_DIR}/${file})
        continue()
      endif()
      get_filename_component(folder ${CPACK_VELT_SOURCE_STAGING}/${file} DIRECTORY)
      file(COPY ${CPACK_VELT_SOURCE_DIR}/${file} DESTINATION ${folder})
    endforeach()
    set(CPACK_INSTALLED_DIRECTORIES "${CPACK_VELT_SOURCE_STAGING};/")
    set(CPACK_IGNORE_FILES "")
  endif()
endif()
