/*
 * Gives the POSIX side of the process: arguments and file names pass through as plain bytes, and
 * both output streams borrow the buffers of std::cout and std::cerr, by which ShowsOnATerminal
 * recognises them.
 */
#include <unistd.h>

#include <iostream>

#include "cli/program_streams.h"

namespace jichuan {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // With argc 0 the range is empty instead of starting past its end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool ShowsOnATerminal(std::ostream& stream) {
  if (dynamic_cast<ConsoleTextBuffer*>(stream.rdbuf()) != nullptr) return true;
  if (stream.rdbuf() == std::cout.rdbuf()) return isatty(STDOUT_FILENO) == 1;
  if (stream.rdbuf() == std::cerr.rdbuf()) return isatty(STDERR_FILENO) == 1;
  return false;
}

std::FILE* OpenUtf8File(std::string_view utf8, const char* mode) {
  return std::fopen(std::string(utf8).c_str(), mode);
}

StandardStreams::StandardStreams()
    : out_(std::cout.rdbuf()),
      err_(std::cerr.rdbuf()),
      err_is_terminal_(isatty(STDERR_FILENO) == 1) {}

}  // namespace jichuan
