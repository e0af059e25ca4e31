#include "fetch/status_line.h"

#include <optional>

#include "fetch/fetch_failure.h"
#include "fetch/integer_text.h"

namespace jichuan {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

StatusLine ReadStatusLine(std::string_view line) {
  const std::size_t blank = line.find(' ');
  const std::string_view version = line.substr(0, blank);
  const std::string_view reply_text =
      blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  const std::string_view code_text = reply_text.substr(0, reply_text.find(' '));

  const std::optional<int32_t> code = ConvertInteger(code_text);
  if (!code) throw MalformedReplyFailure(ByteText(code_text));
  return StatusLine{*code, ByteText(reply_text), EqualsIgnoringCase(version, "HTTP/1.0")};
}

}  // namespace jichuan
