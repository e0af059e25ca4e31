# Ports of 127.0.0.1 and plain exchanges there.
add_library(jichuan_loopback_port STATIC loopback_port.cpp)
target_include_directories(jichuan_loopback_port PUBLIC ${PROJECT_SOURCE_DIR})
if(WIN32)
  target_link_libraries(jichuan_loopback_port PUBLIC ws2_32)
endif()

# A scripted loopback peer for replies no real server sends (Boost.Asio).
find_package(Boost 1.74 REQUIRED)
find_package(Threads REQUIRED)
add_library(jichuan_scripted_server STATIC scripted_server.cpp)
target_include_directories(jichuan_scripted_server PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jichuan_scripted_server PUBLIC Boost::headers Threads::Threads)
if(WIN32)
  target_link_libraries(jichuan_scripted_server PUBLIC ws2_32 mswsock)
endif()

foreach(module fetch_failure socket_error_codes request_head reply_head body_framer reply_reader)
  jichuan_test(${module}_test SOURCES ${module}_test.cpp LIBS jichuan_fetch)
endforeach()

jichuan_test(http_client_test SOURCES http_client_test.cpp
             LIBS jichuan_fetch jichuan_scripted_server jichuan_loopback_port)

# Linux only: it starves the process of descriptors through rlimits.
if(NOT WIN32)
  jichuan_test(http_client_descriptors_test SOURCES http_client_descriptors_test.cpp
               LIBS jichuan_fetch)
endif()

# Linux programs a test starts as its children: nginx, tinyproxy.
if(NOT WIN32)
  add_library(jichuan_child_process STATIC child_process.cpp)
  target_include_directories(jichuan_child_process PUBLIC ${PROJECT_SOURCE_DIR})
endif()

# A real nginx started on a free loopback port; shared with benchmarks.
add_library(jichuan_nginx_server STATIC nginx_server.cpp)
target_include_directories(jichuan_nginx_server PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jichuan_nginx_server PUBLIC jichuan_loopback_port)
if(NOT WIN32)
  target_link_libraries(jichuan_nginx_server PUBLIC jichuan_child_process)
endif()

# jichuan-search's proxies: the variable rules, and a scripted proxy's bytes and failures.
jichuan_test(proxy_settings_test SOURCES proxy_settings_test.cpp LIBS jichuan_fetch_web)
jichuan_test(proxy_channel_test SOURCES proxy_channel_test.cpp
             LIBS jichuan_fetch_web jichuan_scripted_server jichuan_loopback_port)

# A real tinyproxy on a free loopback port. Linux only: a Windows test program
# under Wine cannot start it, and its tunnels need the TLS build.
if(NOT WIN32)
  add_library(jichuan_tinyproxy_server STATIC tinyproxy_server.cpp)
  target_include_directories(jichuan_tinyproxy_server PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(jichuan_tinyproxy_server PUBLIC jichuan_child_process
                                                        jichuan_loopback_port)
endif()

jichuan_test(http_client_nginx_test SOURCES http_client_nginx_test.cpp
             LIBS jichuan_fetch jichuan_nginx_server)
