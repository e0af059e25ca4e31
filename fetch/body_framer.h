// Frames a reply body out of the bytes that follow its head: a Content-Length
// count, the chunked transfer coding, or everything up to the close.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fetch/reply_head.h"
#include "search/byte_text.h"

namespace jichuan {

// Chunked bodies are read line by line, as the head is: a chunk-size line
// ends at LF, with or without a CR before it; its size text runs up to ";" or
// the line end, blanks (space, tab) trimmed, and must be hexadecimal. The
// line that ends a chunk's data must be empty. Trailer lines are read up to
// the empty line and passed over.
//
// Every outcome depends only on the bytes offered, never on how they were
// split: a line is judged only once it is whole (or shown too long).
class BodyFramer {
 public:
  // `max_body` bytes are the most the body may hold; a longer one ends the
  // fetch with OutOfMemoryFailure as soon as that is known. `max_line_bytes`
  // bounds, line ends included, each chunk-size line and the trailer as a
  // whole; past it OutOfMemoryFailure too.
  BodyFramer(BodyFraming framing, uint64_t content_length, uint64_t max_body,
             uint64_t max_line_bytes);

  // Takes received bytes and answers how many it used; the rest (an
  // unfinished chunk-size or trailer line) must be offered again with more
  // bytes after it. Bytes after the end of the body are left unused. Throws
  // MalformedReplyFailure carrying the size text that is not hexadecimal
  // ("zz" for "zz\r\n", "3 x" for "3 x;ext\r\n", "b" for the stray byte in
  // "1\r\nab\r\n"), and OutOfMemoryFailure past a bound.
  std::size_t Feed(std::string_view bytes);

  // The server closed the connection. Completes a body that runs to the
  // close; for any other unfinished body throws ConnectionClosedFailure.
  void FeedEnd();

  bool IsDone() const { return stage_ == Stage::kDone; }

  // The body, once IsDone(); moved out, so asked for once.
  ByteText TakeBody() { return ByteText(std::move(body_)); }

 private:
  enum class Stage { kData, kSizeLine, kDataEnd, kTrailer, kDone };

  std::size_t TakeData(std::string_view bytes);
  std::size_t TakeLine(std::string_view bytes);
  void JudgeLine(std::string_view line, std::size_t line_bytes);

  Stage stage_;
  BodyFraming framing_;
  uint64_t remaining_;  // bytes of data still to come, with kData
  uint64_t max_body_;
  uint64_t max_line_bytes_;
  uint64_t trailer_bytes_ = 0;
  std::size_t line_known_open_ = 0;  // bytes of the unfinished line holding no LF
  std::string body_;
};

}  // namespace jichuan
