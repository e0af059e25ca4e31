// Frames a reply body out of the bytes that follow its head, with Boost.Beast's
// HTTP/1.1 parser doing the Content-Length count and the chunked decoding.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "fetch/reply_head.h"
#include "search/byte_text.h"

namespace jichuan {

class BodyFramer {
 public:
  // `max_body` bytes are the most the body may hold; a longer one ends the
  // fetch with OutOfMemoryFailure as soon as that is known.
  BodyFramer(BodyFraming framing, uint64_t content_length, uint64_t max_body);
  ~BodyFramer();
  BodyFramer(const BodyFramer&) = delete;
  BodyFramer& operator=(const BodyFramer&) = delete;

  // Takes received bytes and answers how many it used; the rest (an
  // incomplete chunk line) must be offered again with more bytes after it.
  // Bytes after the end of the body are left unused. Throws
  // MalformedReplyFailure carrying the chunk size text that does not convert,
  // and OutOfMemoryFailure for a body over the bound.
  std::size_t Feed(std::string_view bytes);

  // The server closed the connection. Completes a body that runs to the
  // close; for any other unfinished body throws ConnectionClosedFailure.
  void FeedEnd();

  bool IsDone() const;

  // The body, once IsDone().
  ByteText TakeBody();

 private:
  class Parser;
  std::unique_ptr<Parser> parser_;
};

}  // namespace jichuan
