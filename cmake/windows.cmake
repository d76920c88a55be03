# The Windows program: its version resource and manifest, and the .zip that users download
# (packaging/windows.cmake).
enable_language(RC)
set(VELT_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/veltconv.manifest)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/os/windows/veltconv.manifest.in ${VELT_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/os/windows/veltconv.rc.in ${CMAKE_CURRENT_BINARY_DIR}/veltconv.rc @ONLY)
target_sources(veltconv PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/veltconv.rc)
# The entry is wmain: the command line in UTF-16, as Windows keeps it.
target_link_options(veltconv PRIVATE -municode)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/veltconv.rc APPEND PROPERTY OBJECT_DEPENDS ${VELT_MANIFEST})

# The .zip for users.
include(${PROJECT_SOURCE_DIR}/packaging/windows.cmake)
