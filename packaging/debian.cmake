# The Debian forms of the licence, the changelog and the manual page, as Debian policy and lintian
# want them in a .deb; only the .deb installs them (see per_generator.cmake), `cmake --install`
# leaves them out. In the build tree under debian/:
#   copyright        machine-readable (DEP-5), made from LICENSE at configure time
#   changelog.gz     CHANGELOG (Debian changelog format), compressed
#   veltconv.1.gz    the manual page, compressed
# Every gzip is made with `gzip -9n`: best compression, no name and no timestamp in it, so that
# the same sources always give the same package.
set(VELT_DEBIAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/debian)
find_program(GZIP_PROGRAM gzip REQUIRED)

# The copyright line and the licence text below it, from LICENSE.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright YEAR HOLDER\" followed by the licence text")
endif()
set(VELT_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" text)
# A DEP-5 field continues on lines that start with a space; an empty line there is " .".
string(REPLACE "\n" "\n " text " ${text}")
string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
string(REGEX REPLACE "\n \n" "\n .\n" VELT_LICENCE_TEXT "${text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${VELT_DEBIAN_DIR}/copyright @ONLY)

# Each release adds an entry on top of CHANGELOG; its version must be the project's.
set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^${PROJECT_NAME} \\(([^)]+)\\) " OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "the latest entry of CHANGELOG is not for version ${PROJECT_VERSION}: a release adds its entry on top")
endif()

function(velt_gzip source name)
  add_custom_command(OUTPUT ${VELT_DEBIAN_DIR}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${VELT_DEBIAN_DIR}/${name}
    COMMAND ${GZIP_PROGRAM} -9nf ${VELT_DEBIAN_DIR}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name} for the Debian package"
    VERBATIM)
endfunction()
velt_gzip(${changelog} changelog)
velt_gzip(${CMAKE_CURRENT_BINARY_DIR}/veltconv.1 veltconv.1)
velt_gzip(${VELT_GERMAN_MANUAL_PAGE} veltconv.de.1)
add_custom_target(debian_docs ALL DEPENDS ${VELT_DEBIAN_DIR}/changelog.gz ${VELT_DEBIAN_DIR}/veltconv.1.gz
                  ${VELT_DEBIAN_DIR}/veltconv.de.1.gz)

install(FILES ${VELT_DEBIAN_DIR}/copyright ${VELT_DEBIAN_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian-docs EXCLUDE_FROM_ALL)
install(FILES ${VELT_DEBIAN_DIR}/veltconv.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian-docs EXCLUDE_FROM_ALL)
install(FILES ${VELT_DEBIAN_DIR}/veltconv.de.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1 RENAME veltconv.1.gz COMPONENT debian-docs EXCLUDE_FROM_ALL)
# lintian's English spelling list reads the German usage text as misspelt English.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME veltconv COMPONENT debian-docs EXCLUDE_FROM_ALL)

# What the .deb installs: every install component but plain-docs (the program's is Unspecified),
# read off the install rules made so far: this file comes right before include(CPack).
get_cmake_property(components COMPONENTS)
list(REMOVE_ITEM components plain-docs)
set(CPACK_VELT_DEB_INSTALL_PROJECTS "")
foreach(component IN LISTS components)
  list(APPEND CPACK_VELT_DEB_INSTALL_PROJECTS ${CMAKE_BINARY_DIR} ${PROJECT_NAME} ${component} /)
endforeach()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/per_generator.cmake)
