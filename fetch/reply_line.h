// Finding the end of one line of a reply (status line, field line, chunk-size
// line, trailer line) at the start of received bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jichuan {

struct LineEnd {
  enum class Kind {
    kFound,    // a whole line is there
    kNotYet,   // no LF yet, and the line may still end within its limit
    kTooLong,  // the line takes more than its limit, LF included
  };
  Kind kind = Kind::kNotYet;
  std::size_t text_size = 0;   // with kFound: the line without its LF and a CR before it
  std::size_t total_size = 0;  // with kFound: the line with its end
};

// Where the line at the start of `bytes` ends. A line ends at LF; a CR right
// before the LF belongs to the end. A line may take at most `limit` bytes with
// its end; kTooLong as soon as `bytes` show it takes more, so the answer
// depends only on the bytes, never on how they were split into reads. The
// first `known_open` bytes are already known to hold no LF and are not
// searched again.
//
// "ab\r\ncd" gives kFound, 2, 4; "ab\ncd" kFound, 2, 3; "ab" kNotYet (limit
// 3 or more) or kTooLong (limit 2 or less); "" with limit 0 gives kTooLong.
LineEnd FindLineEnd(std::string_view bytes, std::size_t known_open, uint64_t limit);

}  // namespace jichuan
