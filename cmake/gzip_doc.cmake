# cmake -DSOURCE=file -DOUTPUT=file.gz [-DREPLACE=from;to] -P gzip_doc.cmake
# Writes SOURCE compressed as Debian wants its documentation (gzip -9n: no
# name or time in the header), with the text FROM replaced by TO.
file(READ "${SOURCE}" text)
if(REPLACE)
  list(GET REPLACE 0 from)
  list(GET REPLACE 1 to)
  string(REPLACE "${from}" "${to}" text "${text}")
endif()
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${text}")
execute_process(COMMAND gzip -9nf "${plain}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip ${plain}: ${failed}")
endif()
