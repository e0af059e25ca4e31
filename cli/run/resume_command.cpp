/*
 * Builds the command line that continues a run from a given keyword. ResumeCommand copies the
 * arguments without their old start option, inserts the new one among the options, and passes each
 * word through ShellWord.
 */
#include "cli/run/resume_command.h"

#include <algorithm>
#include <vector>

#include "search/ascii.h"
#include "search/command_line_word.h"

namespace jichuan {
namespace {

constexpr std::string_view kStartAt = "--start-at";

bool IsPlainByte(char c) {
  return IsAsciiAlphanumeric(c) || std::string_view("-_./:=@%+,").find(c) != std::string_view::npos;
}

#ifdef _WIN32
std::string Quote(std::string_view word) { return WindowsCommandLineWord(word); }
#else
std::string Quote(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
#endif

}  // namespace

std::string ShellWord(std::string_view word) {
  // An empty word passes all_of, and unquoted it would vanish from the command.
  if (!word.empty() && std::ranges::all_of(word, IsPlainByte)) return std::string(word);
  return Quote(word);
}

std::string ResumeCommand(std::span<const std::string_view> args, std::string_view start_at_utf8) {
  std::vector<std::string_view> words;
  size_t options_end = args.size();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      // The position counts kept words, not arguments: {"--start-at", "x", "a", "--", "b"} gives
      // 1, so the new option lands between "a" and "--".
      options_end = words.size();
      words.insert(words.end(), args.begin() + i, args.end());
      break;
    }
    if (args[i] == kStartAt) {
      ++i;  // and its value
    } else if (!args[i].starts_with(std::string(kStartAt) + "=")) {
      words.push_back(args[i]);
    }
  }
  // Without a "--", options_end is still the argument count, which exceeds words.size() once an
  // option was taken out.
  options_end = std::min(options_end, words.size());
  if (!start_at_utf8.empty()) {
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(options_end),
                 {kStartAt, start_at_utf8});
  }
  std::string command = "jichuan-search";
  for (std::string_view word : words) command += " " + ShellWord(word);
  return command;
}

}  // namespace jichuan
