// FetchPage of a 1 MiB page from a local nginx, with its length and chunked,
// beside the floor: the same exchange read off a plain socket into a string.
// Then the memory a hostile reply head costs while it is read: the most bytes
// held at once per head byte received (target: at most 4, whatever the head's
// lines look like).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "fetch/http_client.h"
#include "fetch/reply_reader.h"
#include "search/failure.h"
#include "tests/memory_byte_source.h"
#include "tests/nginx_server.h"

// Every allocation of the program is counted, so a benchmark can tell the
// most bytes held at once while it runs.
namespace {

std::atomic<std::size_t> held_bytes{0};
std::atomic<std::size_t> peak_held_bytes{0};
constexpr std::size_t kSizeHeader = alignof(std::max_align_t);

void* CountedAllocate(std::size_t size) {
  void* block = std::malloc(size + kSizeHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = held_bytes += size;
  std::size_t peak = peak_held_bytes.load();
  while (now > peak && !peak_held_bytes.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kSizeHeader;
}

void CountedFree(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kSizeHeader;
  held_bytes -= *static_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { CountedFree(pointer); }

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

// A head just under the head bound: `line` repeated, then the end of the head.
std::string HostileHead(const std::string& line) {
  const std::string status = "HTTP/1.1 200 OK\r\n";
  const std::string end = "Content-Length: 0\r\n\r\n";
  std::string head = status;
  const uint64_t room = ReplyBounds().max_head_bytes - status.size() - end.size();
  while (head.size() + line.size() <= status.size() + room) head += line;
  return head + end;
}

// Reads the head in network-sized pieces and reports the most bytes held at
// once, beyond what was held before, per byte of the head.
void ReadHead(benchmark::State& state, const std::string& head) {
  double held_per_byte = 0;
  for (auto _ : state) {
    MemoryByteSource source(head, {16 * 1024});
    const std::size_t before = held_bytes.load();
    peak_held_bytes = before;
    benchmark::DoNotOptimize(ReadReply(source, {}));
    held_per_byte = static_cast<double>(peak_held_bytes.load() - before) / head.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * head.size()));
  state.counters["held_per_head_byte"] = held_per_byte;
}

void BM_ReadHeadOfShortLines(benchmark::State& state) { ReadHead(state, HostileHead(":\n")); }
void BM_ReadHeadOfKeptFields(benchmark::State& state) {
  ReadHead(state, HostileHead("Content-Length: 0\n"));
}
void BM_ReadHeadOfOneLongLocation(benchmark::State& state) {
  ReadHead(state, HostileHead("Location: " + std::string(ReplyBounds().max_head_bytes - 80, 'x') +
                              "\r\n"));
}

BENCHMARK(BM_FetchPageWithLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchPageChunked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSocketRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHeadOfShortLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHeadOfKeptFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHeadOfOneLongLocation)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace jichuan
BENCHMARK_MAIN();
