korvane_add_benchmark(NAME application_open SOURCES ${CMAKE_CURRENT_LIST_DIR}/application_open.cpp LIBS engine)
if(TARGET application_open)
  target_compile_definitions(application_open PRIVATE KORVANE_DEMO_DIR="${CMAKE_SOURCE_DIR}/samples/demo")
endif()
