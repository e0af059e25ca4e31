/*
 * Answers the run's process questions with POSIX calls.
 */
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <climits>

#include "store/run_process.h"

namespace jichuan {

std::string ThisHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

int64_t ThisProcessId() { return getpid(); }

bool ProcessRuns(int64_t pid) {
  // kill takes 0 and negative ids as process groups, so they must not reach it.
  if (pid <= 0 || pid > INT_MAX) return false;
  // Signal 0 sends nothing and only checks; EPERM means the process exists.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace jichuan
