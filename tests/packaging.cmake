# The makers of jichuan-search's manual page and completion, built only natively.
if(NOT TARGET jichuan_cli_reference)
  return()
endif()
foreach(module cli_reference manual_page bash_completion)
  jichuan_test(${module}_test SOURCES ${module}_test.cpp LIBS jichuan_cli_reference)
endforeach()
