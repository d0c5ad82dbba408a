list(APPEND EDITORS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dialog_widgets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corrected_pairs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_driving.h
)
