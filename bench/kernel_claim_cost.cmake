korvane_add_benchmark(NAME kernel_claim_cost TIMEOUT 300
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kernel_claim_cost.cpp ${CMAKE_CURRENT_LIST_DIR}/sim_session.cpp
  LIBS plugin_views simtarget sim_debugger plugin_sdk Qt6::Widgets)
