# The read-only guarantee for the data folders that tests read in place.
# MODE=record writes the SHA-256 of every file below DIR into MANIFEST before
# those tests run; MODE=compare, after them, fails if a file changed, went or
# came (a journal or WAL file left beside a database counts too).
# In: MODE (record or compare), DIR, MANIFEST.

function(digest_files dir result)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${dir}" "${dir}/*")
  list(SORT files)
  set(lines "")
  foreach(name IN LISTS files)
    file(SHA256 "${dir}/${name}" digest)
    string(APPEND lines "${digest}  ${name}\n")
  endforeach()
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()

digest_files("${DIR}" now)
if(MODE STREQUAL "record")
  if(now STREQUAL "")
    message(FATAL_ERROR "no shared test data in ${DIR}: build the tests first")
  endif()
  file(WRITE "${MANIFEST}" "${now}")
  message(STATUS "recorded before the tests:\n${now}")
elseif(MODE STREQUAL "compare")
  file(READ "${MANIFEST}" before)
  if(NOT now STREQUAL before)
    message(FATAL_ERROR "the shared test data changed while the tests ran\nbefore:\n${before}\nafter:\n${now}")
  endif()
  message(STATUS "unchanged after the tests:\n${now}")
else()
  message(FATAL_ERROR "MODE must be record or compare, not \"${MODE}\"")
endif()
