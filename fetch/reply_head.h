// The header fields of a reply that the fetch looks at, and the body framing
// they call for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/byte_text.h"

namespace jichuan {

enum class BodyFraming {
  kNone,     // no body: a 1xx, 204 or 304 reply
  kLength,   // Content-Length bytes
  kChunked,  // the chunked transfer coding, whatever Content-Length says
  kToClose,  // everything until the server closes the connection
};

struct ReplyFields {
  ByteText location;    // first Location field, blanks trimmed; empty when absent
  ByteText connection;  // first Connection field, blanks trimmed
  BodyFraming framing = BodyFraming::kToClose;
  uint64_t content_length = 0;  // with kLength
};

// Reads the field lines of a reply head one at a time, as they arrive, keeping
// only the four fields the fetch uses (Location, Connection, Content-Length,
// Transfer-Encoding), so what it holds never outgrows the lines it was given.
//
// A line that begins with a blank or tab continues the field before it,
// joined with one blank. Field names are matched without regard to letter
// case; lines without a ":" are passed over.
//
// Framing: a Transfer-Encoding whose last coding is "chunked" gives kChunked,
// whatever Content-Length says. Otherwise Content-Length frames the body: all
// its values together (repeated fields, comma lists) must be one decimal
// number, repeated or not, else MalformedReplyFailure carrying the values
// joined by ", ". No length at all gives kToClose.
class ReplyFieldReader {
 public:
  // One field line, without its line end and not the empty line.
  void TakeLine(std::string_view line);
  // The fields once the head has ended.
  ReplyFields Finish();

 private:
  using Slot = std::optional<std::string> ReplyFieldReader::*;
  std::optional<std::string> location_, connection_, lengths_, transfer_encoding_;
  // Where a continuation line goes: the field the last field line fed, or
  // nothing when that field is not kept.
  Slot continued_ = nullptr;
};

// All field lines at once, for callers that hold them already.
ReplyFields ReadFieldLines(const std::vector<std::string_view>& lines);

// Whether a reply with this status code carries no body at all, whatever its
// fields say: the 1xx codes, 204 and 304.
bool StatusHasNoBody(int32_t code);

}  // namespace jichuan
