# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS): the entries of a .tar.gz
# belong to whoever built it, and an archive unpacked by root would hand its files to that
# account. Each .tar.gz is packed again with every entry root's (root, 0), names sorted and
# compressed without name and timestamp (gzip -9n), so that the same files give the same package.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  set(work "${package}.unpacked")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  execute_process(COMMAND "${CPACK_VELT_TAR}" -xzf "${package}" -C "${work}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB top RELATIVE "${work}" "${work}/*")
  execute_process(COMMAND "${CPACK_VELT_TAR}" --sort=name --owner=root:0 --group=root:0 -cf - ${top}
                  COMMAND "${CPACK_VELT_GZIP}" -9n
                  WORKING_DIRECTORY "${work}" OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${work}")
endforeach()
