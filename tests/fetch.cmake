# Unused ports of 127.0.0.1.
add_library(jichuan_loopback_port STATIC loopback_port.cpp)
target_include_directories(jichuan_loopback_port PUBLIC ${PROJECT_SOURCE_DIR})

# A scripted loopback peer for replies no real server sends.
find_package(Threads REQUIRED)
add_library(jichuan_scripted_server STATIC scripted_server.cpp)
target_include_directories(jichuan_scripted_server PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jichuan_scripted_server PUBLIC Threads::Threads)

foreach(module fetch_failure socket_error_codes integer_text request_head status_line reply_line
               reply_head body_framer reply_reader reply_judgement)
  jichuan_test(${module}_test SOURCES ${module}_test.cpp LIBS jichuan_fetch)
endforeach()

jichuan_test(http_client_test SOURCES http_client_test.cpp
             LIBS jichuan_fetch jichuan_scripted_server jichuan_loopback_port)

# A real nginx started on a free loopback port; shared with benchmarks.
add_library(jichuan_nginx_server STATIC nginx_server.cpp)
target_include_directories(jichuan_nginx_server PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jichuan_nginx_server PRIVATE jichuan_loopback_port)

jichuan_test(http_client_nginx_test SOURCES http_client_nginx_test.cpp
             LIBS jichuan_fetch jichuan_nginx_server)
