# Both manual pages render without a single warning and within 80 columns, and no word is
# hyphenated at a line's end (a name like VELTDATA.DAT or a command would read wrong): by groff
# as the page's tables need it (plain characters, no bold or underline), and by man where it is
# installed.
#   -DGROFF=path  -DMAN=path or empty  -DPAGES=the pages, separated by ";"
foreach(page IN LISTS PAGES)
  execute_process(COMMAND ${GROFF} -t -k -man -ww -rLL=80n -Tutf8 -P-cbou ${page}
                  OUTPUT_VARIABLE groff_text ERROR_VARIABLE groff_warnings RESULT_VARIABLE groff_status)
  set(texts groff_text)
  if(MAN)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} -l ${page}
                    OUTPUT_VARIABLE man_text ERROR_VARIABLE man_warnings RESULT_VARIABLE man_status)
    list(APPEND texts man_text)
    if(NOT man_status EQUAL 0 OR NOT man_warnings STREQUAL "")
      message(FATAL_ERROR "man -l ${page}: status ${man_status}\n${man_warnings}")
    endif()
  endif()
  if(NOT groff_status EQUAL 0 OR NOT groff_warnings STREQUAL "")
    message(FATAL_ERROR "groff ${page}: status ${groff_status}\n${groff_warnings}")
  endif()
  # Columns are characters, not bytes: counted by wc -L in a UTF-8 locale.
  foreach(text IN LISTS texts)
    get_filename_component(name ${page} NAME)
    set(rendered ${CMAKE_CURRENT_BINARY_DIR}/${name}.${text}.txt)
    file(WRITE ${rendered} "${${text}}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 wc -L ${rendered} OUTPUT_VARIABLE widest)
    string(REGEX MATCH "^[0-9]+" widest "${widest}")
    if(widest GREATER 80)
      message(FATAL_ERROR "${page} (${text}): a line of ${widest} columns, see ${rendered}")
    endif()
    # groff's hyphen (U+2010) ends a line only where it broke a word.
    string(REGEX MATCH "[^\n ]‐\n" hyphenated "${${text}}")
    if(hyphenated)
      message(FATAL_ERROR "${page} (${text}): a word is hyphenated at a line's end, see ${rendered}")
    endif()
  endforeach()
endforeach()
