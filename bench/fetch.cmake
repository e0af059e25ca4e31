# FetchPage against a local nginx; the server fixture comes with the tests.
if(TARGET jichuan_nginx_server)
  jichuan_benchmark(http_client_benchmark SOURCES http_client_benchmark.cpp
                    LIBS jichuan_fetch jichuan_nginx_server)
endif()
