/*
 * Turns the bytes after a reply's head into its body, whichever framing applies. Feed loops over
 * what it is given, handing data to TakeData and line text to TakeLine, which passes each whole
 * line to JudgeLine. A chunked body cycles through size line, data and data end until a size of 0
 * leads to the trailer and then to done. The stage, the count of bytes left and the body so far
 * carry over between calls, so bytes may arrive in pieces of any length.
 */
#include "fetch/body_framer.h"

#include <algorithm>
#include <optional>

#include "fetch/fetch_failure.h"
#include "fetch/reply_head.h"
#include "search/ascii.h"
#include "search/failure.h"

namespace jichuan {
namespace {

// A promised length is only a promise: reserve no more than a page's worth.
constexpr uint64_t kReserveLimit = 16 * 1024 * 1024;

// The text of a chunk-size line that is judged: up to ";" or the line end,
// blanks trimmed.
std::string_view SizeText(std::string_view line) {
  return TrimBlanks(line.substr(0, line.find(';')), BlankSet::kHttpOptionalWhitespace);
}

std::optional<uint64_t> ReadHex(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    const int digit = HexDigitValue(c);
    // Checked before the shift, as a larger value would lose its top four bits. Sixteen f digits
    // still fit; one more does not.
    if (digit < 0 || value > (UINT64_MAX >> 4)) return std::nullopt;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return value;
}

}  // namespace

BodyFramer::BodyFramer(BodyFraming framing, uint64_t content_length, uint64_t max_body,
                       uint64_t max_line_bytes)
    : stage_(Stage::kData),
      framing_(framing),
      remaining_(framing == BodyFraming::kLength ? content_length : UINT64_MAX),
      max_body_(max_body),
      max_line_bytes_(max_line_bytes) {
  if (framing == BodyFraming::kNone) stage_ = Stage::kDone;
  if (framing == BodyFraming::kChunked) stage_ = Stage::kSizeLine;
  if (framing == BodyFraming::kLength) {
    if (content_length > max_body) throw OutOfMemoryFailure();
    body_.reserve(static_cast<std::size_t>(std::min(content_length, kReserveLimit)));
    // With nothing left to count down, TakeData would take 0 bytes and never reach the done stage.
    if (content_length == 0) stage_ = Stage::kDone;
  }
}

std::size_t BodyFramer::Feed(std::string_view bytes) {
  std::size_t used = 0;
  while (stage_ != Stage::kDone && used < bytes.size()) {
    const std::string_view rest = bytes.substr(used);
    const std::size_t taken = stage_ == Stage::kData ? TakeData(rest) : TakeLine(rest);
    if (taken == 0) break;  // an unfinished line waits for more bytes
    used += taken;
  }
  return used;
}

std::size_t BodyFramer::TakeData(std::string_view bytes) {
  const std::size_t taken = static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), remaining_));
  // Only a body that runs to the close is measured here; the other framings compared their size
  // with the bound beforehand.
  if (framing_ == BodyFraming::kToClose && taken > max_body_ - body_.size()) {
    throw OutOfMemoryFailure();
  }
  body_.append(bytes.data(), taken);
  if (framing_ != BodyFraming::kToClose && (remaining_ -= taken) == 0) {
    stage_ = framing_ == BodyFraming::kChunked ? Stage::kDataEnd : Stage::kDone;
  }
  return taken;
}

std::size_t BodyFramer::TakeLine(std::string_view bytes) {
  // All trailer lines draw on one allowance: with 100 bytes allowed, a 40-byte line leaves 60 for
  // the rest, the closing empty line included.
  const uint64_t limit =
      stage_ == Stage::kTrailer ? max_line_bytes_ - trailer_bytes_ : max_line_bytes_;
  const LineEnd end = FindLineEnd(bytes, line_known_open_, limit);
  if (end.kind == LineEnd::Kind::kTooLong) throw OutOfMemoryFailure();
  if (end.kind == LineEnd::Kind::kNotYet) {
    line_known_open_ = bytes.size();
    return 0;
  }
  // A leftover count would skip the start of the next line and miss an LF there.
  line_known_open_ = 0;
  JudgeLine(bytes.substr(0, end.text_size), end.total_size);
  return end.total_size;
}

void BodyFramer::JudgeLine(std::string_view line, std::size_t line_bytes) {
  switch (stage_) {
    case Stage::kSizeLine: {
      const std::string_view size_text = SizeText(line);
      const std::optional<uint64_t> size = ReadHex(size_text);
      if (!size) throw MalformedReplyFailure(ByteText(size_text));
      // With a bound of 10 and 7 bytes held, a chunk of 4 fails before its data is read.
      if (*size > max_body_ - body_.size()) throw OutOfMemoryFailure();
      remaining_ = *size;
      stage_ = *size == 0 ? Stage::kTrailer : Stage::kData;
      return;
    }
    case Stage::kDataEnd:
      // Data longer than its size runs into this line.
      if (!line.empty()) throw MalformedReplyFailure(ByteText(SizeText(line)));
      stage_ = Stage::kSizeLine;
      return;
    case Stage::kTrailer:
      trailer_bytes_ += line_bytes;
      if (line.empty()) stage_ = Stage::kDone;
      return;
    default:
      return;
  }
}

void BodyFramer::FeedEnd() {
  if (stage_ == Stage::kDone) return;
  if (framing_ != BodyFraming::kToClose) throw ConnectionClosedFailure();
  stage_ = Stage::kDone;
}

}  // namespace jichuan
