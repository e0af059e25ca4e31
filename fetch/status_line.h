// The first line of a reply, read by this system's own rules rather than a
// strict HTTP grammar.
#pragma once

#include <cstdint>
#include <string_view>

#include "search/byte_text.h"

namespace jichuan {

struct StatusLine {
  int32_t code = 0;
  // The line without its first word and the blank after it: "404 Not Found".
  ByteText reply_text;
  // The first word is "HTTP/1.0" (letter case aside).
  bool names_version_1_0 = false;
};

// Reads a status line given without its line end. The first blank splits the
// version from the reply text; the code is the reply text up to its first
// blank, converted as a whole number ("HTTP/1.1 200" is status 200 with reply
// text "200"). Throws MalformedReplyFailure carrying the code text when it
// does not convert: "HTTP/1.1 abc" gives 'abc', an empty line gives ''.
StatusLine ReadStatusLine(std::string_view line);

}  // namespace jichuan
