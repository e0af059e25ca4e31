# The window's result list under 100,000 rows.
if(TARGET jichuan_app)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)  # Qt's imported targets are per folder
  jichuan_benchmark(result_list_benchmark SOURCES result_list_benchmark.cpp LIBS jichuan_app)
endif()
