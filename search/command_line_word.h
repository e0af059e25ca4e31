// One argument written into a Windows command line, for the programs this
// system starts there and the commands it shows for going on.
#pragma once

#include <string>
#include <string_view>

namespace jichuan {

// `word` between double quotes as the Windows command-line parser
// (CommandLineToArgvW, the C runtime's) reads it back as one argument:
// backslashes are doubled only where a double quote, inner or closing, follows
// them, and an inner double quote gets one of its own. For narrow (UTF-8) and
// wide text alike, since only "\" and '"' are looked at.
//   a b -> "a b"    a"b -> "a\"b"    a\"b -> "a\\\"b"    a\ -> "a\\"    a\b -> "a\b"
template <typename Char>
std::basic_string<Char> WindowsCommandLineWord(std::basic_string_view<Char> word) {
  std::basic_string<Char> quoted(1, Char('"'));
  size_t backslashes = 0;
  for (const Char c : word) {
    if (c == Char('\\')) {
      ++backslashes;
      continue;
    }
    quoted.append(c == Char('"') ? 2 * backslashes + 1 : backslashes, Char('\\'));
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, Char('\\'));
  quoted += Char('"');
  return quoted;
}

}  // namespace jichuan
