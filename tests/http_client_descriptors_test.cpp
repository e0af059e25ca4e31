// The fetch with the process's descriptors used up. Linux only: the
// descriptors are starved through rlimits, which Windows has no counterpart of.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fetch/fetch_failure.h"
#include "fetch/http_client.h"

namespace jichuan {
namespace {

// With the descriptors used up, either the connection's event machinery
// (none left) or the socket itself (three left, taken by the event
// machinery) cannot be made.
struct SpareDescriptors {
  const char* name;
  int spare;
};

class HttpClientNoDescriptors : public ::testing::TestWithParam<SpareDescriptors> {};

// Runs in a child: exit code 0 when the fetch fails with "Cannot allocate socket.".
[[noreturn]] void FetchWithDescriptorsToSpare(int spare) {
  const rlimit few{256, 256};
  setrlimit(RLIMIT_NOFILE, &few);
  std::vector<int> taken;
  for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
  for (int i = 0; i < spare && !taken.empty(); ++i) {
    close(taken.back());
    taken.pop_back();
  }
  HttpClient client;
  try {
    client.FetchPage("http://127.0.0.1:1/");
  } catch (const SocketFailure& failure) {
    std::exit(failure.Message() == ByteText("Cannot allocate socket.") ? 0 : 1);
  }
  std::exit(2);
}

TEST_P(HttpClientNoDescriptors, CannotAllocateSocket) {
#ifdef JICHUAN_SANITIZED
  // The sanitizers' runtime opens descriptors of its own to check memory, and
  // reports false faults when there are none to be had.
  GTEST_SKIP() << "not meaningful under the sanitizers";
#endif
  EXPECT_EXIT(FetchWithDescriptorsToSpare(GetParam().spare), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Spare, HttpClientNoDescriptors,
                         ::testing::Values(SpareDescriptors{"NoneForTheEventMachinery", 0},
                                           SpareDescriptors{"NoneLeftForTheSocket", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jichuan
