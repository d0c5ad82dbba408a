# Fuzzes the finish of an interrupted save from its record: no crash, nothing outside the record's folder.
korvane_add_fuzzer(NAME save_record_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/save_record_fuzz.cpp
  LIBS engine
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/fuzz/record_seeds
  SECONDS 15)
