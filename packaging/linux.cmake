# What `cmake --install` installs on Linux, and the packages made from it: a .tar.gz of the same
# files and a .deb with the Debian forms of the documentation (debian.cmake); a source package of
# the files that git tracks (per_generator.cmake).
include(GNUInstallDirs)

# The manual pages, English and German.
include(${PROJECT_SOURCE_DIR}/doc/manual.cmake)

install(TARGETS veltconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the packages') drops the sections a program does not run with, the compiler
# notes, as a Debian package's strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note --strip-unneeded
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/veltconv\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
# The keeper's texts, German and English, in every package's documentation folder, with the
# project's version put in.
foreach(text LIESMICH.txt README.txt)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/linux/${text} ${CMAKE_CURRENT_BINARY_DIR}/keeper/${text} @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/keeper/${text} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endforeach()
# The reference, where every detail the keeper's texts and the manual pages leave out is looked
# up, beside them in every package.
install(FILES ${PROJECT_SOURCE_DIR}/doc/reference.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence and the manual page as they are; the .deb has its own forms (debian.cmake).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT plain-docs)
install(FILES ${VELT_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT plain-docs)
install(FILES ${VELT_GERMAN_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1 RENAME veltconv.1 COMPONENT plain-docs)

set(CPACK_PACKAGE_NAME veltconv)
set(CPACK_PACKAGE_VENDOR "veltconv maintainers")
set(CPACK_PACKAGE_CONTACT "veltconv maintainers <maintainers@veltconv.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description of the .deb: lines within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [[
Converts the nine data files of a Velt archive into the files that release 5.1
of Velt reads: in each folder given as an argument, or in the current folder
when none is given. The old files are only read.]])
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_FILE_NAME "veltconv-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The package's dependencies are read off the program's shared libraries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "veltconv-${PROJECT_VERSION}")
# Without git at hand, the source package leaves out git's own files and what .gitignore names.
# The patterns are written into CPack's configuration as they stand, in quotes, so each of their
# backslashes is doubled to survive that.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\\\\\1" source_pattern "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${source_pattern}/\\\\.git" "^${source_pattern}/build[^/]*/" "^${source_pattern}/out[^/]*/")
find_package(Git QUIET)
set(CPACK_VELT_GIT "${GIT_EXECUTABLE}")
set(CPACK_VELT_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_VELT_SOURCE_STAGING "${PROJECT_BINARY_DIR}/source-package")
# Every entry of the .tar.gz packages is root's, whoever builds them.
find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(VELT_TAR tar REQUIRED)
set(CPACK_VELT_TAR "${VELT_TAR}")
set(CPACK_VELT_GZIP "${GZIP_PROGRAM}")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/root_owned_archive.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
include(CPack)
