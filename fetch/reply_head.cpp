/*
 * Interprets a reply's head and outcome. FindLineEnd cuts lines out of the received bytes,
 * ReadStatusLine parses the first, and ReplyFieldReader gathers the field lines that follow; its
 * Finish then picks the body framing from what was gathered. JudgeReply and KeepsConnection look
 * at the complete reply afterwards. Finish never gives kNone, so a status without a body has to be
 * recognised through StatusHasNoBody.
 */
#include "fetch/reply_head.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

std::string_view TrimFieldBlanks(std::string_view text) {
  return TrimBlanks(text, BlankSet::kHttpOptionalWhitespace);
}

std::optional<uint64_t> ReadDecimal(std::string_view text) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  uint64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Fails on a value beyond 64 bits as well as on leftover characters, so "12a" is not read as 12.
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

// One number from every Content-Length member, or the malformed-reply failure.
uint64_t AgreedLength(const std::string& joined) {
  std::optional<uint64_t> agreed;
  std::string_view rest = joined;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::optional<uint64_t> value = ReadDecimal(TrimFieldBlanks(rest.substr(0, comma)));
    // "5, 5" agrees on 5, while "5, 6" and "5," both throw, the latter for its empty last member.
    if (!value || (agreed && *agreed != *value)) throw MalformedReplyFailure(ByteText(joined));
    agreed = value;
    if (comma == std::string_view::npos) return *agreed;
    rest.remove_prefix(comma + 1);
  }
}

// The last coding names chunked; empty list members are passed over, and a
// coding's parameters after ";" do not count.
bool EndsInChunked(std::string_view transfer_encoding) {
  while (true) {
    const std::size_t comma = transfer_encoding.rfind(',');
    const std::string_view last =
        comma == std::string_view::npos ? transfer_encoding : transfer_encoding.substr(comma + 1);
    const std::string_view coding = TrimFieldBlanks(last.substr(0, last.find(';')));
    // "gzip, chunked," skips the empty end and matches; "chunked, gzip" stops at gzip and does
    // not. With no comma left, an empty text compares unequal and ends the loop.
    if (!coding.empty() || comma == std::string_view::npos)
      return EqualsIgnoringAsciiCase(coding, "chunked");
    transfer_encoding = transfer_encoding.substr(0, comma);
  }
}

ByteText TrimmedText(std::optional<std::string>& field) {
  if (!field) return ByteText();
  const std::string_view trimmed = TrimFieldBlanks(*field);
  // Nothing was trimmed, so the whole string is moved out; the field is spent afterwards, which is
  // why Finish is for one call.
  if (trimmed.size() == field->size()) return ByteText(std::move(*field));
  return ByteText(trimmed);
}

}  // namespace

void ReplyFieldReader::TakeLine(std::string_view line) {
  if (!line.empty() && IsBlank(line.front(), BlankSet::kHttpOptionalWhitespace)) {
    if (continued_) (this->*continued_)->append(" ").append(TrimFieldBlanks(line));
    return;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view name = TrimFieldBlanks(line.substr(0, colon));
  const std::string_view value = TrimFieldBlanks(line.substr(colon + 1));
  const auto take_first = [&](Slot slot) {
    // A repeated field leaves the first value alone and, with continued_ already cleared, its
    // continuation lines are dropped too.
    if (this->*slot) return;
    (this->*slot).emplace(value);
    continued_ = slot;
  };
  const auto join = [&](Slot slot) {
    if (this->*slot) {
      (this->*slot)->append(", ").append(value);
    } else {
      (this->*slot).emplace(value);
    }
    continued_ = slot;
  };
  // Cleared before the names are compared, so that lines continuing an unkept field are not
  // appended to an earlier kept one.
  continued_ = nullptr;
  if (EqualsIgnoringAsciiCase(name, "Location")) take_first(&ReplyFieldReader::location_);
  if (EqualsIgnoringAsciiCase(name, "Connection")) take_first(&ReplyFieldReader::connection_);
  if (EqualsIgnoringAsciiCase(name, "Content-Length")) join(&ReplyFieldReader::lengths_);
  if (EqualsIgnoringAsciiCase(name, "Transfer-Encoding"))
    join(&ReplyFieldReader::transfer_encoding_);
}

ReplyFields ReplyFieldReader::Finish() {
  ReplyFields reply;
  reply.location = TrimmedText(location_);
  reply.connection = TrimmedText(connection_);
  // The lengths are not parsed for a chunked body, so a malformed Content-Length beside it does
  // not fail the reply.
  if (transfer_encoding_ && EndsInChunked(*transfer_encoding_)) {
    reply.framing = BodyFraming::kChunked;
  } else if (lengths_) {
    reply.framing = BodyFraming::kLength;
    reply.content_length = AgreedLength(*lengths_);
  }
  return reply;
}

bool StatusHasNoBody(int32_t code) {
  return (code >= 100 && code <= 199) || code == 204 || code == 304;
}

std::optional<int32_t> ConvertInteger(std::string_view text) {
  // from_chars takes a "-" but not a "+"; a "+" must still be followed by a digit.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this, "+-5" would be read as -5 once the plus is gone.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

LineEnd FindLineEnd(std::string_view bytes, std::size_t known_open, uint64_t limit) {
  // An LF past the limit must not count, or the answer would depend on how much had arrived.
  const std::size_t searchable = static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), limit));
  const std::size_t lf = bytes.substr(0, searchable).find('\n', std::min(known_open, searchable));
  if (lf != std::string_view::npos) {
    // The test for lf > 0 keeps the look back inside the bytes: a lone LF gives an empty text and
    // a total of 1.
    const std::size_t text_size = lf > 0 && bytes[lf - 1] == '\r' ? lf - 1 : lf;
    return {LineEnd::Kind::kFound, text_size, lf + 1};
  }
  // No LF within the limit: once the limit's worth of bytes is there, the LF
  // can only come past it.
  if (bytes.size() >= limit) return {LineEnd::Kind::kTooLong};
  return {LineEnd::Kind::kNotYet};
}

StatusLine ReadStatusLine(std::string_view line) {
  const std::size_t blank = line.find(' ');
  const std::string_view version = line.substr(0, blank);
  const std::string_view reply_text =
      blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  // Two blanks after the version leave the code text empty, so such a line fails to convert.
  const std::string_view code_text = reply_text.substr(0, reply_text.find(' '));

  const std::optional<int32_t> code = ConvertInteger(code_text);
  if (!code) throw MalformedReplyFailure(ByteText(code_text));
  return StatusLine{*code, ByteText(reply_text), EqualsIgnoringAsciiCase(version, "HTTP/1.0")};
}

ByteText JudgeReply(Reply&& reply) {
  // A class 3 code is never class 2, so of the redirects only the Location
  // field is left to look at.
  const int32_t code = reply.status.code;
  // Integer division makes 200 to 299 the accepted range.
  if (code / 100 != 2 || !reply.fields.location.IsEmpty()) {
    throw ReplyFailure(code, reply.status.reply_text);
  }
  return std::move(reply.body);
}

bool KeepsConnection(const Reply& reply) {
  // An absent field is empty here and does not stop the connection from being kept.
  const ByteText connection = TrimBlanks(reply.fields.connection);
  return !reply.peer_closed && !reply.status.names_version_1_0 && reply.status.code != 101 &&
         !EqualsIgnoringAsciiCase(connection.View(), "close");
}

}  // namespace jichuan
