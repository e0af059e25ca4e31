// The command that takes an interrupted jichuan-search run up again, as the
// run shows it to the user.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace jichuan {

// `word` as one word of the user's shell: as it stands when it holds only
// letters, digits and "-_./:=@%+,"; otherwise quoted. POSIX shells get single
// quotes (a ' inside becomes '\''); on Windows, double quotes (a " inside
// becomes \", and backslashes before it are doubled).
//   "kw" -> kw;  "a b" -> 'a b';  "it's" -> 'it'\''s';  "" -> ''
std::string ShellWord(std::string_view word);

// "jichuan-search" and `args` (the words after the program name, as given)
// with every "--start-at" option taken out and, when `start_at_utf8` is not
// empty, "--start-at" and it put in before a "--" that ends the options (or
// at the end), each word through ShellWord.
//   {"--keywords", "k.txt", "--start-at=x"}, "霁川"
//     -> "jichuan-search --keywords k.txt --start-at '霁川'" (POSIX)
std::string ResumeCommand(std::span<const std::string_view> args, std::string_view start_at_utf8);

}  // namespace jichuan
