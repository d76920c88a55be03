# The .zip that Windows users download: one folder veltconv-VERSION-windows-x86_64/ holding the
# program, LIESMICH.txt (German) and README.txt (English) for its users, the reference
# (doc/reference.md, as reference.txt so that Notepad opens it) and LICENSE.txt. The texts get CR LF line ends and UTF-8 with a byte order mark, so that Notepad shows them right on
# every Windows.
set(VELT_WINDOWS_TEXTS ${CMAKE_CURRENT_BINARY_DIR}/windows-texts)
string(ASCII 239 187 191 byte_order_mark)
foreach(text LIESMICH.txt README.txt reference.txt LICENSE.txt)
  if(text STREQUAL "LICENSE.txt")
    set(source ${PROJECT_SOURCE_DIR}/LICENSE)
  elseif(text STREQUAL "reference.txt")
    set(source ${PROJECT_SOURCE_DIR}/doc/reference.md)
  else()
    set(source ${CMAKE_CURRENT_LIST_DIR}/windows/${text})
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} content)
  string(CONFIGURE "${content}" content @ONLY)
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${VELT_WINDOWS_TEXTS}/${text} "${byte_order_mark}${content}")
  install(FILES ${VELT_WINDOWS_TEXTS}/${text} DESTINATION .)
endforeach()

# The package is made from what the build made: building everything once more for it would start
# the tests' wine server again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
install(TARGETS veltconv RUNTIME DESTINATION .)

set(CPACK_PACKAGE_NAME veltconv)
set(CPACK_PACKAGE_VENDOR "veltconv maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "veltconv-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
