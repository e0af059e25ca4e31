// The characters of a page's text that a terminal acts on rather than shows:
// ESC starts the sequences that set a terminal's title or clear its screen,
// BEL rings, backspace and CR write over what stands. A page's text reaches
// a terminal, and every message, with them shown as text or not at all.
//
// They are C0 but tab (0x00-0x08, 0x0A-0x1F), DEL (0x7F) and, in UTF-8, the
// C1 characters U+0080-U+009F (C2 80 to C2 9F). GBK holds no C1 character:
// there bytes 0x80-0x9F lead double-byte characters, and no trail byte is
// ever below 0x40 or 0x7F, so each C0 or DEL byte is a character of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/output/row_writer.h"

namespace jichuan {

// How many bytes the control character starting at `at` in `text` takes
// (1, or 2 for C1 in UTF-8); 0 when none starts there.
//   ("a\x1B", 1, UTF-8) -> 1    ("\xC2\x9B", 0, UTF-8) -> 2
//   ("\xC2\x9B", 0, GBK) -> 0   ("a\tb", 1, any) -> 0
size_t ControlCharacterLength(std::string_view text, size_t at, OutputEncoding encoding);

// The code of the control character of `length` bytes at `at` (0x1B for ESC,
// 0x9B for C2 9B).
unsigned ControlCharacterCode(std::string_view text, size_t at, size_t length);

// `text` with each control character shown as "\x" and its code in two
// upper-case hex digits; the rest as it is.
//   "a\x1B]0;t\x07" -> "a\\x1B]0;t\\x07"   UTF-8 "\xC2\x9B" -> "\\x9B"
std::string ShowControlCharacters(std::string_view text, OutputEncoding encoding);

// `text` without its control characters: "a\x1B[2Jb" -> "a[2Jb".
std::string DropControlCharacters(std::string_view text, OutputEncoding encoding);

// A line of standard error for the message `utf8`: its control characters
// shown, then a line end. Its line breaks (LF, CR LF), such as the one
// between the two lines of the system's failure texts, stay line breaks;
// they move the cursor to a new line and nothing more.
//   "a\x1B[2J\r\nb\rc" -> "a\\x1B[2J\r\nb\\x0Dc\n"
std::string MessageLine(std::string_view utf8);

}  // namespace jichuan
