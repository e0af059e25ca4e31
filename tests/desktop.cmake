# The toolkit-free window values and rules; on Linux and under Wine alike.
foreach(module layout_rules failure_guard desktop_values own_thread row_display keyword_check)
  jichuan_test(${module}_test SOURCES ${module}_test.cpp LIBS jichuan_desktop)
endforeach()
