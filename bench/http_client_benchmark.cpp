// FetchPage of a 1 MiB page from a local nginx, with its length and chunked,
// beside the floor: the same exchange read off a plain socket into a string.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "fetch/http_client.h"
#include "tests/nginx_server.h"

namespace jichuan {
namespace {

using test_support::NginxServer;

constexpr std::size_t kPageSize = 1 << 20;

NginxServer& Server() {
  static const std::unique_ptr<NginxServer> server = [] {
    auto started = std::make_unique<NginxServer>(R"(
      default_type text/html;
      location = /s { alias @ROOT@/page.html; }
      location = /chunked { alias @ROOT@/page.html; sub_filter 'never-in-the-page' 'x'; }
    )");
    std::string page;
    for (std::size_t i = 0; page.size() < kPageSize; ++i)
      page.push_back(static_cast<char>(i % 251));
    started->WriteFile("page.html", page);
    return started;
  }();
  return *server;
}

void FetchWithClient(benchmark::State& state, const char* target) {
  const ByteText address(Server().Address(target));
  for (auto _ : state) {
    HttpClient client;
    benchmark::DoNotOptimize(client.FetchPage(address));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPageSize));
}

void BM_FetchPageWithLength(benchmark::State& state) { FetchWithClient(state, "/s?ie=gbk&wd=x"); }
void BM_FetchPageChunked(benchmark::State& state) { FetchWithClient(state, "/chunked"); }

// The floor: connect, send a request asking for the close, read to the end.
void BM_PlainSocketRead(benchmark::State& state) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(Server().Port());
  const std::string request = "GET /s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  for (auto _ : state) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    reply.reserve(kPageSize + 4096);
    char bytes[65536];
    for (ssize_t n; (n = recv(fd, bytes, sizeof bytes, 0)) > 0;) reply.append(bytes, n);
    close(fd);
    benchmark::DoNotOptimize(reply);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPageSize));
}

BENCHMARK(BM_FetchPageWithLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchPageChunked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSocketRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace jichuan
BENCHMARK_MAIN();
