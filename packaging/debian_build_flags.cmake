# The compiler and linker flags of a Debian package build, with every hardening feature on, as
# `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives them: the fortified functions,
# the stack protector, full RELRO with bind-now, a position-independent executable (the
# optimisation level stays the project's own). Added to the project's own flags for every
# target; run in the source folder, so that the file prefix it maps is that folder.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(FATAL_ERROR "VELT_DEBIAN_BUILD_FLAGS needs dpkg-buildflags: on Debian `apt-get install dpkg-dev`")
endif()

function(velt_debian_flags kind out_variable)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out_variable} ${flags} PARENT_SCOPE)
endfunction()
velt_debian_flags(CPPFLAGS cppflags)
velt_debian_flags(CFLAGS cflags)
velt_debian_flags(CXXFLAGS cxxflags)
velt_debian_flags(LDFLAGS ldflags)
# The optimisation level is the project's own, the same for every build that ships
# (VELT_OPTIMIZATION_LEVEL in CMakeLists.txt): Debian's, added behind it, would replace it.
list(FILTER cflags EXCLUDE REGEX "^-O")
list(FILTER cxxflags EXCLUDE REGEX "^-O")
list(JOIN cxxflags " " shown_cxx)
list(JOIN ldflags " " shown_ld)
message(STATUS "Debian build flags: ${shown_cxx}; linked with ${shown_ld}")

add_compile_options(${cppflags} "$<$<COMPILE_LANGUAGE:C>:${cflags}>" "$<$<COMPILE_LANGUAGE:CXX>:${cxxflags}>")
add_link_options(${ldflags})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
