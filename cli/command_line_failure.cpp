#include "cli/command_line_failure.h"

#include <cerrno>

#include "search/code_page.h"
#include "search/system_error_text.h"

namespace jichuan {

CommandLineFailure FileFailure(std::string_view doing, std::string_view file) {
  // Read before anything else may touch it.
  const int error = errno;
  std::string message = "jichuan-search: cannot " + std::string(doing) + " " + std::string(file);
  if (error != 0) message += ": " + ErrnoText(error);
  return CommandLineFailure(std::move(message));
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string FailureText(const Failure& failure) {
  if (failure.Encoding() == MessageEncoding::kUtf8) return failure.Message().Bytes();
  // The silent kind's empty message stays empty: the rule adds no stop to it.
  return GbkToUtf8(ApplyFullStopRule(failure.Message()).View());
}

}  // namespace jichuan
