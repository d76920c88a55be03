# Installs the built project into a temporary prefix, and once more under DESTDIR, then runs the
# installed program on the sample archive and compares what it did with the build tree's program.
# Checks the installed licence, and the Debian forms of licence, changelog and manual page that
# only the .deb installs (install component debian-docs).
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DSAMPLE=... -DCONVERTER=... -DSOURCE_DIR=... -DGZIP=...
#         [-DLAUNCHER=...] -P install_test.cmake
# LAUNCHER, where given, is the command line that runs the built programs: a cross build's
# emulator, its words separated by spaces.
foreach(variable BUILD_DIR WORK_DIR SAMPLE CONVERTER SOURCE_DIR GZIP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

separate_arguments(LAUNCHER UNIX_COMMAND "${LAUNCHER}")

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(installed bin/veltconv share/man/man1/veltconv.1 share/man/de/man1/veltconv.1 share/doc/veltconv/LICENSE
                  share/doc/veltconv/LIESMICH.txt share/doc/veltconv/README.txt share/doc/veltconv/reference.md)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "${installed} was not installed")
  endif()
endforeach()
foreach(debian_only share/doc/veltconv/copyright share/doc/veltconv/changelog.gz share/man/man1/veltconv.1.gz)
  if(EXISTS ${prefix}/${debian_only})
    message(FATAL_ERROR "${debian_only} belongs in the .deb only, but cmake --install installed it")
  endif()
endforeach()
file(READ ${SOURCE_DIR}/LICENSE licence)
file(READ ${prefix}/share/doc/veltconv/LICENSE installed_licence)
if(NOT installed_licence STREQUAL licence)
  message(FATAL_ERROR "the installed LICENSE differs from the source tree's")
endif()

# The .deb's documentation, as the Debian package installs it.
set(debian ${WORK_DIR}/debian)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${debian} --component debian-docs
                RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "cmake --install --component debian-docs failed: ${result}")
endif()

# The copyright file is machine-readable (DEP-5) and carries LICENSE's copyright notice and, as
# the field's continuation lines, its licence text.
if(NOT licence MATCHES "\nCopyright ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
endif()
set(notice "${CMAKE_MATCH_1}")
set(licence_text "${CMAKE_MATCH_2}")
file(READ ${debian}/share/doc/veltconv/copyright copyright)
string(CONCAT header "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
              "Upstream-Name: veltconv\n")
string(FIND "${copyright}" "${header}" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "the copyright file does not start with the DEP-5 header:\n${copyright}")
endif()
if(NOT copyright MATCHES "\n\nFiles: \\*\nCopyright: ([^\n]+)\nLicense: Expat\n(.+)$")
  message(FATAL_ERROR "the copyright file has no paragraph for all files under the Expat licence:\n${copyright}")
endif()
set(copyright_notice "${CMAKE_MATCH_1}")
set(text "\n${CMAKE_MATCH_2}")
if(NOT copyright_notice STREQUAL notice OR NOT notice MATCHES "^[0-9][0-9][0-9][0-9] ")
  message(FATAL_ERROR "the copyright notice is \"${copyright_notice}\", LICENSE says \"${notice}\"")
endif()
string(REPLACE "\n .\n" "\n\n" text "${text}")
string(REPLACE "\n .\n" "\n\n" text "${text}")
string(REPLACE "\n " "\n" text "${text}")
if(NOT text STREQUAL "\n${licence_text}")
  message(FATAL_ERROR "the licence text in the copyright file is not LICENSE's:\n${copyright}")
endif()

# changelog.gz and the compressed manual page: made by gzip -9n (no name and no timestamp in the
# header, maximum compression), holding CHANGELOG and the plain manual page.
function(check_gzip compressed plain)
  file(READ ${compressed} header LIMIT 10 HEX)
  if(NOT header STREQUAL "1f8b0800000000000203")
    message(FATAL_ERROR "${compressed} is not a gzip file without name and timestamp (gzip -9n): ${header}")
  endif()
  execute_process(COMMAND ${GZIP} -dc ${compressed} OUTPUT_VARIABLE content RESULT_VARIABLE result)
  file(READ ${plain} expected)
  if(result OR NOT content STREQUAL expected)
    message(FATAL_ERROR "${compressed} does not hold ${plain}")
  endif()
endfunction()
check_gzip(${debian}/share/doc/veltconv/changelog.gz ${SOURCE_DIR}/CHANGELOG)
check_gzip(${debian}/share/man/man1/veltconv.1.gz ${prefix}/share/man/man1/veltconv.1)
check_gzip(${debian}/share/man/de/man1/veltconv.1.gz ${prefix}/share/man/de/man1/veltconv.1)
foreach(plain share/doc/veltconv/LICENSE share/man/man1/veltconv.1 bin/veltconv)
  if(EXISTS ${debian}/${plain})
    message(FATAL_ERROR "the component debian-docs installed ${plain}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${WORK_DIR}/staging
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /opt/velt RESULT_VARIABLE result)
if(result OR NOT EXISTS ${WORK_DIR}/staging/opt/velt/bin/veltconv
   OR NOT EXISTS ${WORK_DIR}/staging/opt/velt/share/man/man1/veltconv.1)
  message(FATAL_ERROR "an install under DESTDIR did not land there")
endif()

function(convert_sample program directory out_variable)
  execute_process(COMMAND ${LAUNCHER} ${SAMPLE} ${directory} RESULT_VARIABLE result)
  if(result)
    message(FATAL_ERROR "the sample archive could not be written")
  endif()
  execute_process(COMMAND ${LAUNCHER} ${program} WORKING_DIRECTORY ${directory} RESULT_VARIABLE status OUTPUT_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} ended with status ${status}:\n${out}")
  endif()
  set(${out_variable} "${out}" PARENT_SCOPE)
endfunction()

convert_sample(${prefix}/bin/veltconv ${WORK_DIR}/installed installed_out)
convert_sample(${CONVERTER} ${WORK_DIR}/built built_out)
if(NOT installed_out STREQUAL built_out)
  message(FATAL_ERROR "the installed program reported otherwise:\n${installed_out}")
endif()
foreach(name VELTINX VELTDATA VELTTEXT VELTFREE VELTFAST VELTQUEL VELTGEO VELTINH VELTREGS)
  file(SHA256 ${WORK_DIR}/installed/${name}.DAT installed_hash)
  file(SHA256 ${WORK_DIR}/built/${name}.DAT built_hash)
  if(NOT installed_hash STREQUAL built_hash)
    message(FATAL_ERROR "${name}.DAT differs between the installed and the built program")
  endif()
endforeach()
message(STATUS "installed program converted the sample archive:\n${installed_out}")
file(REMOVE_RECURSE ${WORK_DIR})
