# The Windows program: its version resource and manifest, and the .zip that users download,
# holding the program, the README and the licence.
enable_language(RC)
set(VELT_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/veltconv.manifest)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/os/windows/veltconv.manifest.in ${VELT_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/os/windows/veltconv.rc.in ${CMAKE_CURRENT_BINARY_DIR}/veltconv.rc @ONLY)
target_sources(veltconv PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/veltconv.rc)
# The entry is wmain: the command line in UTF-16, as Windows keeps it.
target_link_options(veltconv PRIVATE -municode)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/veltconv.rc APPEND PROPERTY OBJECT_DEPENDS ${VELT_MANIFEST})

# The package is made from what the build made: building everything once more for it would start
# the tests' wine server again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
install(TARGETS veltconv RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
foreach(licence LICENSE LICENSE.md LICENSE.txt COPYING)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${licence})
    install(FILES ${licence} DESTINATION .)
  endif()
endforeach()

set(CPACK_PACKAGE_NAME veltconv)
set(CPACK_PACKAGE_VENDOR "veltconv maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "veltconv-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
