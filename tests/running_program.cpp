#include "tests/running_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "tests/program_run.h"

extern char** environ;

namespace jichuan::test_support {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

RunningProgram::RunningProgram(const std::filesystem::path& dir,
                               const std::filesystem::path& program,
                               const std::vector<std::string>& args, const std::string& name)
    : out_(dir / (name + ".out")), err_(dir / (name + ".err")) {
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&files);
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string RunningProgram::Out() const { return ReadWholeFile(out_); }

std::string RunningProgram::Err() const { return ReadWholeFile(err_); }

void RunningProgram::Signal(int signal) const { kill(pid_, signal); }

bool RunningProgram::WaitForOutput(const std::string& text, milliseconds limit) const {
  for (const auto end = Clock::now() + limit; Clock::now() < end;) {
    if (Out().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

int RunningProgram::Wait(milliseconds limit) {
  for (const auto end = Clock::now() + limit; Clock::now() < end;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  return -1;
}

}  // namespace jichuan::test_support
