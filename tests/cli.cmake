jichuan_test(cli_options_test SOURCES cli_options_test.cpp LIBS jichuan_cli)
jichuan_test(engine_gate_test SOURCES engine_gate_test.cpp LIBS jichuan_cli)
jichuan_test(ordered_worker_test SOURCES ordered_worker_test.cpp LIBS jichuan_cli)
jichuan_test(resume_command_test SOURCES resume_command_test.cpp LIBS jichuan_cli)
jichuan_test(run_interruption_test SOURCES run_interruption_test.cpp LIBS jichuan_cli)
jichuan_test(row_writer_test SOURCES row_writer_test.cpp LIBS jichuan_cli)
jichuan_test(row_cleaning_test SOURCES row_cleaning_test.cpp LIBS jichuan_cli)
jichuan_test(search_command_test SOURCES search_command_test.cpp LIBS jichuan_cli)
jichuan_test(control_characters_test SOURCES control_characters_test.cpp LIBS jichuan_cli)
jichuan_test(page_files_test SOURCES page_files_test.cpp LIBS jichuan_cli)
jichuan_test(program_streams_test SOURCES program_streams_test.cpp LIBS jichuan_cli)
jichuan_test(command_line_failure_test SOURCES command_line_failure_test.cpp LIBS jichuan_cli)

# Runs a built program with its words, standard streams in files.
add_library(jichuan_program_run STATIC program_run.cpp)
target_include_directories(jichuan_program_run PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jichuan_program_run PUBLIC jichuan_search)

# Runs the built program, so it is rebuilt first; the test finds it as
# JICHUAN_SEARCH_BINARY.
function(jichuan_search_test name)
  jichuan_test(${name} ${ARGN})
  add_dependencies(${name} jichuan-search)
  target_compile_definitions(${name} PRIVATE
    JICHUAN_SEARCH_BINARY="$<TARGET_FILE:jichuan-search>" JICHUAN_VERSION="${PROJECT_VERSION}")
endfunction()

jichuan_search_test(cli_end_to_end_test SOURCES cli_end_to_end_test.cpp
                    LIBS jichuan_search jichuan_nginx_server jichuan_program_run)

# jichuan-search on a real terminal: a tmux pane, started by the test.
if(NOT WIN32)
  jichuan_search_test(cli_terminal_test SOURCES cli_terminal_test.cpp LIBS jichuan_program_run)
endif()

# The built program's request head, as a loopback peer of Boost.Asio receives it.
find_package(Boost 1.74 REQUIRED)
find_package(Threads REQUIRED)
set(capture_libs jichuan_program_run Boost::headers Threads::Threads)
if(WIN32)
  list(APPEND capture_libs ws2_32 mswsock)
endif()
jichuan_search_test(cli_request_capture_test SOURCES cli_request_capture_test.cpp
                    LIBS ${capture_libs})

# jichuan-search's fetch against nginx; https with an authority made by openssl,
# over OpenSSL or, in the Windows build, Schannel.
if(JICHUAN_WITH_TLS)
  add_library(jichuan_test_certificates STATIC test_certificates.cpp)
  target_include_directories(jichuan_test_certificates PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(jichuan_test_certificates PRIVATE
    JICHUAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  jichuan_test(web_client_test SOURCES web_client_test.cpp
               LIBS jichuan_fetch_web_tls jichuan_nginx_server jichuan_scripted_server
                    jichuan_test_certificates)
  # The same through a real proxy; tinyproxy is a Linux program.
  if(NOT WIN32)
    jichuan_test(web_client_proxy_test SOURCES web_client_proxy_test.cpp
                 LIBS jichuan_fetch_web_tls jichuan_nginx_server jichuan_tinyproxy_server
                      jichuan_test_certificates)
  endif()
endif()
jichuan_test(link_target_test SOURCES link_target_test.cpp LIBS jichuan_cli)
jichuan_test(result_identity_test SOURCES result_identity_test.cpp LIBS jichuan_cli)
jichuan_test(store_recorder_test SOURCES store_recorder_test.cpp LIBS jichuan_cli)
jichuan_test(keyword_list_test SOURCES keyword_list_test.cpp LIBS jichuan_cli)
jichuan_test(run_checks_test SOURCES run_checks_test.cpp LIBS jichuan_cli jichuan_program_run)
jichuan_test(harvest_test SOURCES harvest_test.cpp LIBS jichuan_cli)
jichuan_test(link_resolver_test SOURCES link_resolver_test.cpp LIBS jichuan_cli)

# Runs of many searches against nginx, through the built program. Linux only:
# it makes a terminal with script(1) and reads JSON with python3.
if(NOT WIN32)
  jichuan_search_test(cli_search_run_test SOURCES cli_search_run_test.cpp
                      LIBS jichuan_program_run jichuan_nginx_server)
endif()
if(JICHUAN_WITH_TLS)
  # Only the OpenSSL build hands https runs to a second program.
  if(NOT WIN32)
    jichuan_test(tls_handoff_test SOURCES tls_handoff_test.cpp LIBS jichuan_cli)
  endif()
  jichuan_search_test(cli_https_test SOURCES cli_https_test.cpp
                      LIBS jichuan_program_run jichuan_nginx_server jichuan_test_certificates)
  # Runs through a real proxy; tinyproxy is a Linux program.
  if(NOT WIN32)
    jichuan_search_test(cli_proxy_test SOURCES cli_proxy_test.cpp
                        LIBS jichuan_program_run jichuan_nginx_server jichuan_tinyproxy_server
                             jichuan_test_certificates jichuan_scripted_server)
  endif()
endif()

# Keywords and files the built program refuses before its first request.
jichuan_search_test(cli_refusals_test SOURCES cli_refusals_test.cpp
                    LIBS jichuan_program_run jichuan_scripted_server)
# Long runs through the built program: interrupts by signal, the pace of the
# requests in nginx's log, the whole-request bound.
if(NOT WIN32)
  add_library(jichuan_running_program STATIC running_program.cpp)
  target_include_directories(jichuan_running_program PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(jichuan_running_program PUBLIC jichuan_program_run)
  jichuan_search_test(cli_long_run_test SOURCES cli_long_run_test.cpp
                      LIBS jichuan_program_run jichuan_running_program jichuan_nginx_server
                           jichuan_scripted_server)

  # The store through the built program: what is new, the listing, the feed,
  # a killed run, two runs at once, refused and read-only files.
  jichuan_search_test(cli_store_test SOURCES cli_store_test.cpp
                      LIBS jichuan_program_run jichuan_running_program jichuan_nginx_server
                           jichuan_scripted_server)
  # The same in a PostgreSQL database of the test's own cluster.
  jichuan_search_test(cli_postgresql_store_test SOURCES cli_postgresql_store_test.cpp
                      LIBS jichuan_program_run jichuan_running_program jichuan_nginx_server
                           jichuan_scripted_server jichuan_postgresql_cluster jichuan_store_files)
endif()

# jichuan-search.exe on a console, under Wine in a pseudo-terminal (util-linux
# `script`): the characters shown against the rows the same run writes to a file.
if(CMAKE_CROSSCOMPILING)
  add_test(NAME program_streams_console_test
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/program_streams_console_test.py
                   --wine-run ${CMAKE_BINARY_DIR}/wine-run --wine ${JICHUAN_WINE64}
                   --prefix ${JICHUAN_WINE_PREFIX} --program $<TARGET_FILE:jichuan-search>
                   --page ${PROJECT_SOURCE_DIR}/samples/sample-page.html
                   --real-pages ${JICHUAN_SERP_FIXTURES})
  set_tests_properties(program_streams_console_test PROPERTIES FIXTURES_REQUIRED emulator
                       TIMEOUT 300)
endif()
