// Failures: every failure of the system is an exception of a Failure class,
// carrying its message as byte text: GBK, as the error box shows it, unless
// the failure says it is UTF-8. The kind of a failure is its class.
#pragma once

#include <exception>

#include "search/byte_text.h"

namespace jichuan {

// How a failure's message is written: GBK, the error box's text, or UTF-8,
// jichuan-search's own words about its arguments, files and store, shown as
// they stand.
enum class MessageEncoding { kGbk, kUtf8 };

class Failure : public std::exception {
 public:
  explicit Failure(ByteText message, MessageEncoding encoding = MessageEncoding::kGbk)
      : message_(std::move(message)), encoding_(encoding) {}
  const ByteText& Message() const { return message_; }
  MessageEncoding Encoding() const { return encoding_; }
  // The message bytes, for diagnostics only.
  const char* what() const noexcept override { return message_.CStr(); }

 private:
  ByteText message_;
  MessageEncoding encoding_;
};

// The silent kind: the error display shows nothing for it. Nothing in the
// system raises it; the display still honours it.
class SilentFailure : public Failure {
 public:
  SilentFailure() : Failure(ByteText()) {}
};

// Memory ran out, or a run's bound on held text was passed: "Out of memory".
class OutOfMemoryFailure : public Failure {
 public:
  OutOfMemoryFailure() : Failure("Out of memory") {}
};

// ByteAt was asked for a position outside the text.
class RangeError : public Failure {
 public:
  RangeError() : Failure("Range check error") {}
};

// The text the error box shows for `message`: a "." is appended when the text
// is not empty and the first byte of its last character (found with the
// trail-byte test) is above "." (0x2E). So "404 Not Found" gains one, while
// texts ending in ".", a blank, CR LF or ")" stay as they are.
ByteText ApplyFullStopRule(const ByteText& message);

}  // namespace jichuan
