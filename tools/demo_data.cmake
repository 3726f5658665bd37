# Fills a demo data folder; run by the demo-data target with cmake -P, so that
# what exists is checked when the target runs, not when CMake configures.
# In: MAKE_CARDS, DATA_DIR, SEED, COUNT, REPORT_PROJECT.

set(database "${DATA_DIR}/carta.db")
if(EXISTS "${database}")
  message(STATUS "demo-data: ${database} exists; kept as it is")
else()
  file(MAKE_DIRECTORY "${DATA_DIR}")
  execute_process(
    COMMAND "${MAKE_CARDS}" --demo --seed ${SEED} --count ${COUNT} "${database}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "demo-data: nadbavka-make-cards failed (${result})")
  endif()
endif()

file(MAKE_DIRECTORY "${DATA_DIR}/RAV")
if(EXISTS "${REPORT_PROJECT}")
  file(COPY_FILE "${REPORT_PROJECT}" "${DATA_DIR}/RAV/Lomb.rav" ONLY_IF_DIFFERENT)
else()
  message(STATUS "demo-data: ${REPORT_PROJECT} is not there yet; RAV/ left without it")
endif()
