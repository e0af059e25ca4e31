/*
 * Judges a text by its leading scheme alone; what follows is not examined.
 */
#include "desktop/web_address.h"

#include <string_view>

namespace jichuan {
bool IsWebAddress(const ByteText& text) {
  return StartsWithIgnoringAsciiCase(text.View(), "http://") ||
         StartsWithIgnoringAsciiCase(text.View(), "https://");
}

}  // namespace jichuan
