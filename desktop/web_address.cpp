#include "desktop/web_address.h"

#include <string_view>

namespace jichuan {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view lower_prefix) {
  if (text.size() < lower_prefix.size()) return false;
  for (size_t i = 0; i < lower_prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsWebAddress(const ByteText& text) {
  return StartsWithIgnoringCase(text.View(), "http://") ||
         StartsWithIgnoringCase(text.View(), "https://");
}

}  // namespace jichuan
