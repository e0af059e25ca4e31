/*
 * Forks a child process for a test, then polls or ends it, reaping it with waitpid so that no
 * zombie stays.
 */
#include "tests/child_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace jichuan::test_support {

using namespace std::chrono_literals;

pid_t SpawnTiedChild(std::vector<std::string> args) {
  if (args.empty() || args.front().empty()) return -1;
  std::vector<char*> argv;
  // These pointers borrow from `args`, which must stay unchanged until execv.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended before prctl took effect, no signal would come; the changed parent id
    // shows that case.
    if (getppid() != parent) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

bool ChildExited(pid_t pid) {
  int status = 0;
  // WNOHANG gives 0 while the child still runs.
  return waitpid(pid, &status, WNOHANG) == pid;
}

void StopChild(pid_t pid) {
  kill(pid, SIGTERM);
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    std::this_thread::sleep_for(5ms);
  }
}

}  // namespace jichuan::test_support
