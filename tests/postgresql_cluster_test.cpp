#include "tests/postgresql_cluster.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace jichuan::test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the process is gone: ended, or ended and not yet reaped.
bool ProcessGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_field, name, state;
  if (!(stat >> pid_field >> name >> state)) return true;
  return state == "Z" || state == "X";
}

// A test program killed while its cluster runs takes the server with it, and
// the next program's cluster removes the folder it left.
TEST(PostgresqlClusterTest, ServerEndsWithAKilledProgramAndItsFolderIsSwept) {
  if (!PostgresqlCluster::Available()) GTEST_SKIP() << "no PostgreSQL server";
  int told[2];
  // Not inherited by the server, so that the reader meets the end of what is told.
  ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    close(told[0]);
    PostgresqlCluster& cluster = PostgresqlCluster::Shared();
    const pid_t server = cluster.ServerProcess();
    const std::string folder = cluster.Folder().string();
    if (write(told[1], &server, sizeof server) != sizeof server) _exit(1);
    if (write(told[1], folder.data(), folder.size()) != static_cast<ssize_t>(folder.size())) {
      _exit(1);
    }
    close(told[1]);
    pause();
    _exit(0);
  }
  close(told[1]);
  pid_t server = -1;
  ASSERT_EQ(read(told[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
  std::string folder;
  char buffer[512];
  for (ssize_t got = 0; (got = read(told[0], buffer, sizeof buffer)) > 0;)
    folder.append(buffer, got);
  close(told[0]);
  ASSERT_GT(server, 0);
  ASSERT_FALSE(ProcessGone(server));

  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!ProcessGone(server) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(ProcessGone(server)) << "the server outlived its program";
  EXPECT_TRUE(fs::exists(folder));

  PostgresqlCluster& next = PostgresqlCluster::Shared();
  EXPECT_FALSE(fs::exists(folder)) << folder;
  EXPECT_NE(next.Folder().string(), folder);
  EXPECT_EQ(next.Sql("postgres", "SELECT 1"), "1");
}

}  // namespace
}  // namespace jichuan::test_support
