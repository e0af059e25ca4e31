// Reads one whole reply off a byte stream: status line, header fields and body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fetch/reply_head.h"
#include "search/byte_text.h"

namespace jichuan {

// Where received bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `size` bytes and answers how many; 0 once the peer has closed.
  // Throws the socket failure for errors and passed bounds.
  virtual std::size_t ReadSome(char* into, std::size_t size) = 0;
};

// How much of a reply is held before the fetch gives up with
// OutOfMemoryFailure ("Out of memory").
struct ReplyBounds {
  // The heads of the reply (interim ones included) together, counted as they
  // arrive with their line ends. Also the bound of a chunked trailer and of
  // each chunk-size line.
  uint64_t max_head_bytes = uint64_t{1} << 20;
  // The body.
  uint64_t max_body_bytes = uint64_t{256} << 20;
};

// Reads the final reply: interim 1xx replies are read and passed over, except
// 101, which is given back at once with no body. Line ends may be CR LF or a
// bare LF. While the head is read only the fields the fetch uses are kept, so
// memory stays a small multiple of what arrived. The outcome (reply or
// failure, and the failure's text) depends only on the bytes the source gives,
// never on how it splits them into reads.
//
// Throws ConnectionClosedFailure when the source ends before the status line,
// the head or the framed body is complete; MalformedReplyFailure for a status
// code that does not convert (a status line cut by the close carries its code
// text) and for bad framing; OutOfMemoryFailure past `bounds`.
Reply ReadReply(ByteSource& source, const ReplyBounds& bounds);

}  // namespace jichuan
