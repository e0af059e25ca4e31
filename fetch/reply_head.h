// The header fields of a reply that the fetch looks at, and the body framing
// they call for.
#pragma once

#include <cstdint>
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

// Reads the field lines of a reply head, given without their line ends and
// without the empty line that ends the head. A line that begins with a blank
// or tab continues the field before it. Field names are matched without regard
// to letter case; lines without a ":" are passed over.
//
// Framing: a Transfer-Encoding whose last coding is "chunked" gives kChunked,
// any other Transfer-Encoding kToClose, both ignoring Content-Length. All
// Content-Length values together (repeated fields, comma lists) must be one
// decimal number, repeated or not, else MalformedReplyFailure carrying the
// values joined by ", ". No length at all gives kToClose.
ReplyFields ReadFieldLines(const std::vector<std::string_view>& lines);

// Whether a reply with this status code carries no body at all, whatever its
// fields say: the 1xx codes, 204 and 304.
bool StatusHasNoBody(int32_t code);

}  // namespace jichuan
