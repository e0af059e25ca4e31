// Reads one whole reply off a byte stream: status line, header fields and body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fetch/reply_head.h"
#include "fetch/status_line.h"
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

struct Reply {
  StatusLine status;
  ReplyFields fields;
  ByteText body;
  bool peer_closed = false;  // the source reached its end while reading
};

// Reads the final reply: interim 1xx replies are read and passed over, except
// 101, which is given back at once with no body. Line ends may be CR LF or a
// bare LF. The head and the body may each hold at most `max_held` bytes; more
// throws OutOfMemoryFailure.
//
// Throws ConnectionClosedFailure when the source ends before the status line,
// the head or the framed body is complete; MalformedReplyFailure for a status
// code that does not convert (a status line cut by the close carries its code
// text) and for bad framing.
Reply ReadReply(ByteSource& source, uint64_t max_held);

}  // namespace jichuan
