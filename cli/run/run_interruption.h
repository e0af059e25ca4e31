// The user's interruption of a jichuan-search run: Ctrl-C or a request to
// end (SIGINT and SIGTERM; on Windows, Ctrl-C and Ctrl-Break through the
// console control handler). The first one asks the run to stop cleanly; a
// second Ctrl-C ends the process at once, its last words written first.
#pragma once

#include <cstddef>
#include <string>

namespace jichuan {

// While one exists, the first interruption is only noted, for the run to
// read; a second SIGINT (Ctrl-C) ends the process at once with status 130,
// writing nothing more than the last words prepared (PrepareLastWords) to
// standard error. The handlers that were there before come back when it is
// destroyed, and the last words are forgotten. One at a time.
class RunInterruption {
 public:
  RunInterruption();
  ~RunInterruption();
  RunInterruption(const RunInterruption&) = delete;
  RunInterruption& operator=(const RunInterruption&) = delete;

  // Whether the run was interrupted; safe to ask from any thread at any time.
  static bool Interrupted();
  // The exit status an interrupted run ends with: 130 for SIGINT and Ctrl-C,
  // 143 for SIGTERM and Ctrl-Break; 0 when not interrupted.
  static int ExitStatus();

  // The bytes a second Ctrl-C writes to standard error before it ends the
  // process, in place of those prepared before (empty: none). Kept as given,
  // so that the handler only writes them. Called from any thread, one at a
  // time; each text is kept until the object is destroyed.
  static void PrepareLastWords(std::string text);

  // What the handlers do with one interruption of the given status (130 or
  // 143): note the first; end the process at a second 130. Public so that
  // tests can drive it without the system's signals.
  static void Note(int exit_status);

#ifdef _WIN32
  // The console control handler: Ctrl-C is noted as 130, Ctrl-Break as 143,
  // and both answer true (handled, the process goes on); other events answer
  // false, leaving them to the system.
  static bool OnConsoleControl(unsigned long event);
#endif

 private:
  // Each system's half (run_interruption_posix.cpp, run_interruption_windows.cpp):
  // puts the handlers in place, keeping those there before; puts those back.
  static void InstallHandlers();
  static void RestoreHandlers();
  // Writes from `size` bytes at `at` to standard error with the system's own
  // call, which a handler may make; how many it wrote, or <= 0 when none.
  static std::ptrdiff_t WriteToStandardError(const char* at, size_t size);

  // Writes the last words prepared, if any, however many calls that takes.
  static void WriteLastWords();
};

}  // namespace jichuan
