/*
 * One test of the bytes at a position serves both showing and dropping control characters, so the
 * two agree on what counts as one. Messages take the showing way, line by line.
 */
#include "cli/output/control_characters.h"

#include <algorithm>

#include "search/ascii.h"

namespace jichuan {

size_t ControlCharacterLength(std::string_view text, size_t at, OutputEncoding encoding) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return 1;
  // A C2 that ends the text has no second byte to judge and counts as no control character.
  if (encoding == OutputEncoding::kUtf8 && byte == 0xC2 && at + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

unsigned ControlCharacterCode(std::string_view text, size_t at, size_t length) {
  // U+0080 to U+009F are C2 followed by the code itself, so the last byte serves for both lengths.
  return static_cast<unsigned char>(text[at + length - 1]);
}

std::string ShowControlCharacters(std::string_view text, OutputEncoding encoding) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t length = ControlCharacterLength(text, i, encoding);
    if (length == 0) {
      shown += text[i];
      continue;
    }
    const unsigned code = ControlCharacterCode(text, i, length);
    shown += "\\x";
    shown += kUpperHexDigits[code >> 4];
    shown += kUpperHexDigits[code & 0xF];
    i += length - 1;
  }
  return shown;
}

std::string DropControlCharacters(std::string_view text, OutputEncoding encoding) {
  std::string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t length = ControlCharacterLength(text, i, encoding);
    if (length == 0) {
      kept += text[i];
    } else {
      i += length - 1;
    }
  }
  return kept;
}

std::string MessageLine(std::string_view utf8) {
  std::string line;
  // The bound includes the size itself, so that an empty text still gives one line end; "a\n"
  // gives "a\n\n".
  for (size_t start = 0; start <= utf8.size();) {
    const size_t end = std::min(utf8.find('\n', start), utf8.size());
    // A CR not followed by LF stays in the piece and is shown as \x0D.
    const bool crlf = end < utf8.size() && end > start && utf8[end - 1] == '\r';
    line += ShowControlCharacters(utf8.substr(start, end - start - (crlf ? 1 : 0)),
                                  OutputEncoding::kUtf8);
    line += crlf ? "\r\n" : "\n";
    start = end + 1;
  }
  return line;
}

}  // namespace jichuan
