#include "search/failure.h"

namespace jichuan {

ByteText ApplyFullStopRule(const ByteText& message) {
  const int32_t length = message.Length();
  if (length == 0) return message;
  // The last character begins one byte early when its last byte is a trail byte;
  // that lead byte is above "." anyway.
  const int32_t last_start = IsTrailByte(message.View(), length) ? length - 1 : length;
  if (ByteAt(message, last_start) > static_cast<unsigned char>('.')) return message + ".";
  return message;
}

}  // namespace jichuan
