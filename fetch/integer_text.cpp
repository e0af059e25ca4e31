#include "fetch/integer_text.h"

#include <charconv>

namespace jichuan {

std::optional<int32_t> ConvertInteger(std::string_view text) {
  // from_chars takes a "-" but not a "+"; a "+" must still be followed by a digit.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace jichuan
