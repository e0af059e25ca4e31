// The head of a reply as the fetch reads it, line by line (status line, header
// fields, the body framing they call for), and what a whole reply means for the
// fetch: whether its body is the page, and whether its connection may stay open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "search/byte_text.h"

namespace jichuan {

// The value of an optional "+" or "-" followed by one or more decimal digits
// that fits a signed 32-bit integer, as the reply's status code and an
// address's port are read. Nothing for any other text: empty, blanks
// anywhere, other characters, or a value out of range.
std::optional<int32_t> ConvertInteger(std::string_view text);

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

// Where the line at the start of `bytes` ends: a status line, field line,
// chunk-size line or trailer line. A line ends at LF; a CR right before the
// LF belongs to the end. A line may take at most `limit` bytes with its end;
// kTooLong as soon as `bytes` show it takes more, so the answer depends only
// on the bytes, never on how they were split into reads. The first
// `known_open` bytes are already known to hold no LF and are not searched
// again.
//
// "ab\r\ncd" gives kFound, 2, 4; "ab\ncd" kFound, 2, 3; "ab" kNotYet (limit
// 3 or more) or kTooLong (limit 2 or less); "" with limit 0 gives kTooLong.
LineEnd FindLineEnd(std::string_view bytes, std::size_t known_open, uint64_t limit);

// The first line of a reply, read by this system's own rules rather than a
// strict HTTP grammar.
struct StatusLine {
  int32_t code = 0;
  // The line without its first word and the blank after it: "404 Not Found".
  ByteText reply_text;
  // The first word is "HTTP/1.0" (letter case aside).
  bool names_version_1_0 = false;
};

// Reads a status line given without its line end. The first blank splits the
// version from the reply text; the code is the reply text up to its first
// blank, converted as a whole number ("HTTP/1.1 200" is status 200 with reply
// text "200"). Throws MalformedReplyFailure carrying the code text when it
// does not convert: "HTTP/1.1 abc" gives 'abc', an empty line gives ''.
StatusLine ReadStatusLine(std::string_view line);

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

// Whether a reply with this status code carries no body at all, whatever its
// fields say: the 1xx codes, 204 and 304.
bool StatusHasNoBody(int32_t code);

struct Reply {
  StatusLine status;
  ReplyFields fields;
  ByteText body;
  bool peer_closed = false;  // the source reached its end while reading
};

// The body of a reply whose status is accepted: a class 2 code (the code
// divided by 100, rounded toward zero, is 2) that is not a redirect. A
// redirect is a class 3 code other than 304, or any code with a non-empty
// Location field. Every other reply throws ReplyFailure with its code and
// reply text, the body dropped: 200 with a Location, 302, 304, 404, 101, 2000
// and -200 all throw, while 204 gives its empty body.
ByteText JudgeReply(Reply&& reply);

// Whether the connection may stay open for the next fetch to close: not when
// the reply names HTTP/1.0, its Connection field is "close" (blanks and
// letter case aside), it switched protocols (101), or the peer already
// closed while it was read.
bool KeepsConnection(const Reply& reply);

}  // namespace jichuan
