/*
 * Cuts a reply's first line at its blanks into version, reply text and status code, and throws
 * when the code is no number.
 */
#include "fetch/status_line.h"

#include <optional>

#include "fetch/fetch_failure.h"
#include "fetch/integer_text.h"

namespace jichuan {

StatusLine ReadStatusLine(std::string_view line) {
  const std::size_t blank = line.find(' ');
  const std::string_view version = line.substr(0, blank);
  // Without any blank the reply text is empty, and so is the code text.
  const std::string_view reply_text =
      blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  const std::string_view code_text = reply_text.substr(0, reply_text.find(' '));

  const std::optional<int32_t> code = ConvertInteger(code_text);
  if (!code) throw MalformedReplyFailure(ByteText(code_text));
  return StatusLine{*code, ByteText(reply_text), EqualsIgnoringAsciiCase(version, "HTTP/1.0")};
}

}  // namespace jichuan
