#include "fetch/reply_line.h"

#include <algorithm>

namespace jichuan {

LineEnd FindLineEnd(std::string_view bytes, std::size_t known_open, uint64_t limit) {
  const std::size_t searchable = static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), limit));
  const std::size_t lf = bytes.substr(0, searchable).find('\n', std::min(known_open, searchable));
  if (lf != std::string_view::npos) {
    const std::size_t text_size = lf > 0 && bytes[lf - 1] == '\r' ? lf - 1 : lf;
    return {LineEnd::Kind::kFound, text_size, lf + 1};
  }
  // No LF within the limit: once the limit's worth of bytes is there, the LF
  // can only come past it.
  if (bytes.size() >= limit) return {LineEnd::Kind::kTooLong};
  return {LineEnd::Kind::kNotYet};
}

}  // namespace jichuan
