# The fuzz targets' saved inputs as tests of the normal suite (any compiler,
# no fuzzer): included from tests/CMakeLists.txt.
set(fuzz_dir ${CMAKE_CURRENT_LIST_DIR})
set(replayed project memo_lines float_text indexed_table case_list)
set(replay_libs nadbavka_report nadbavka_letter nadbavka_lookup nadbavka_lookup_sqlite nadbavka_case_list SQLite::SQLite3)
if(TARGET nadbavka_import)
  list(APPEND replayed csv_source mdb_reading)
  list(APPEND replay_libs nadbavka_import)
endif()
foreach(target ${replayed})
  set(corpus "${fuzz_dir}/corpus/${target}")
  if(target STREQUAL "project")
    list(APPEND corpus "${PROJECT_SOURCE_DIR}/letter/rav")
  elseif(target STREQUAL "mdb_reading")
    list(APPEND corpus "${PROJECT_SOURCE_DIR}/tests/import/fixtures")
  endif()
  nadbavka_add_test(tst_fuzz_corpus_${target}
    SOURCES ${fuzz_dir}/tst_fuzz_corpus.cpp ${fuzz_dir}/${target}_fuzzer.cpp
            ${fuzz_dir}/fuzz_support.cpp ${fuzz_dir}/fuzz_support.h
    LIBS ${replay_libs})
  string(REPLACE ";" "|" folders "${corpus}")
  target_compile_definitions(tst_fuzz_corpus_${target} PRIVATE NADBAVKA_FUZZ_CORPUS="${folders}")
endforeach()
