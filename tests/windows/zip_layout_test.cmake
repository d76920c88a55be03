# Makes the .zip from the build and checks what a user unpacks: exactly one folder TOP holding
# veltconv.exe, LIESMICH.txt, README.txt, reference.txt and LICENSE.txt, the texts in UTF-8 with a byte order
# mark and CR LF line ends only.
#   -DBUILD_DIR=the Windows build  -DWORK_DIR=scratch directory  -DTOP=the folder's name
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB zips ${WORK_DIR}/*.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zips} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
string(STRIP "${listing}" listing)
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$")
list(SORT entries)
set(expected ${TOP}/LICENSE.txt ${TOP}/LIESMICH.txt ${TOP}/README.txt ${TOP}/reference.txt ${TOP}/veltconv.exe)
if(result OR NOT entries STREQUAL expected)
  message(FATAL_ERROR "the .zip holds\n  ${entries}\nnot\n  ${expected}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zips} WORKING_DIRECTORY ${WORK_DIR}/unpacked)
foreach(text LIESMICH.txt README.txt reference.txt LICENSE.txt)
  file(READ ${WORK_DIR}/unpacked/${TOP}/${text} bytes HEX)
  if(NOT bytes MATCHES "^efbbbf")
    message(FATAL_ERROR "${text} does not begin with the byte order mark")
  endif()
  # Every line feed follows a carriage return, and there is at least one: on the bytes in hex,
  # one pair and a blank for each.
  string(REGEX REPLACE "(..)" "\\1 " spaced "${bytes}")
  string(REPLACE "0d 0a " "" bare "${spaced}")
  string(FIND " ${bare}" " 0a " bare_line_feed)
  if(bare STREQUAL spaced OR NOT bare_line_feed EQUAL -1)
    message(FATAL_ERROR "${text} does not end its lines with CR LF alone")
  endif()
endforeach()
