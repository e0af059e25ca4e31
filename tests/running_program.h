// A built program started in the background (POSIX), its standard output and
// error in files, so that a test can read them as they grow and signal it
// mid-run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace jichuan::test_support {

class RunningProgram {
 public:
  // Starts `program` with `args`, standard input from /dev/null, standard
  // output and error into the files `name`.out and `name`.err of the
  // existing folder `dir`.
  RunningProgram(const std::filesystem::path& dir, const std::filesystem::path& program,
                 const std::vector<std::string>& args, const std::string& name = "program");
  // Kills a program still running.
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  std::string Out() const;
  std::string Err() const;
  void Signal(int signal) const;

  // Waits until standard output holds `text`; false after `limit`.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit) const;

  // The exit status, 128 + the signal for a program a signal ended, or -1
  // when it is still running after `limit`.
  int Wait(std::chrono::milliseconds limit);

 private:
  std::filesystem::path out_;
  std::filesystem::path err_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

}  // namespace jichuan::test_support
