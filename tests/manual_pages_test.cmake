# Both manual pages render without a single warning and within 80 columns, and no word is
# hyphenated at a line's end (a name like VELTDATA.DAT or a command would read wrong): by groff
# as the page's tables need it (plain characters, no bold or underline), and by man where it is
# installed. The keeper's documents stay short enough to be read: each page at most 250 lines as
# man shows it at 80 columns (groff's lines where there is no man), the README at most 200
# lines; every other detail belongs in doc/reference.md.
#   -DGROFF=path  -DMAN=path or empty  -DPAGES=the pages, separated by ";"  -DREADME=README.md
set(page_line_limit 250)
set(readme_line_limit 200)

function(count_lines text out_variable)
  string(REGEX MATCHALL "\n" line_ends "${text}")
  list(LENGTH line_ends count)
  set(${out_variable} ${count} PARENT_SCOPE)
endfunction()

file(READ ${README} readme)
count_lines("${readme}" readme_lines)
if(readme_lines GREATER readme_line_limit)
  message(FATAL_ERROR "${README} has ${readme_lines} lines, more than ${readme_line_limit}: move details to doc/reference.md")
endif()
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
  # The last text is what a reader sees: man's where it is installed.
  list(GET texts -1 shown)
  count_lines("${${shown}}" page_lines)
  if(page_lines GREATER page_line_limit)
    message(FATAL_ERROR "${page} (${shown}) shows ${page_lines} lines at 80 columns, more than ${page_line_limit}: "
                        "move details to doc/reference.md")
  endif()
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
