jichuan_test(cli_options_test SOURCES cli_options_test.cpp LIBS jichuan_cli)
jichuan_test(row_writer_test SOURCES row_writer_test.cpp LIBS jichuan_cli)

# Runs the built program, so it is rebuilt first.
jichuan_test(cli_end_to_end_test SOURCES cli_end_to_end_test.cpp LIBS jichuan_search jichuan_nginx_server)
add_dependencies(cli_end_to_end_test jichuan-search)
target_compile_definitions(cli_end_to_end_test PRIVATE
  JICHUAN_SEARCH_BINARY="$<TARGET_FILE:jichuan-search>")
