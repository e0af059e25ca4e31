/*
 * Copies a title byte by byte, putting spaces for line breaks and tabs.
 */
#include "desktop/row_display.h"

#include <string>

namespace jichuan {

ByteText OneLineTitle(const ByteText& title) {
  const std::string_view bytes = title.View();
  std::string shown;
  shown.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char byte = bytes[i];
    // Skipping this CR leaves its LF to yield the pair's single space.
    if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    shown += byte == '\r' || byte == '\n' || byte == '\t' ? ' ' : byte;
  }
  return ByteText(std::move(shown));
}

}  // namespace jichuan
