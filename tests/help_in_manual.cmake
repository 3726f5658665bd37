# The options that a tool's --help names and those its manual page names
# are the same: neither may leave one out.
# cmake -DTOOL=<program> -DMANUAL=<page.1> -P help_in_manual.cmake
execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help ended with ${status}")
endif()
file(READ ${MANUAL} manual)
string(REPLACE "\\-" "-" manual "${manual}")
foreach(text help manual)
  string(REGEX MATCHALL "--[a-z][a-z-]*" options_${text} "${${text}}")
  list(REMOVE_DUPLICATES options_${text})
  list(SORT options_${text})
endforeach()
if(NOT options_help STREQUAL options_manual)
  message(FATAL_ERROR "--help names ${options_help}\nthe manual page names ${options_manual}")
endif()
