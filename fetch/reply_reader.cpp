#include "fetch/reply_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "fetch/body_framer.h"
#include "fetch/fetch_failure.h"
#include "fetch/reply_head.h"
#include "search/failure.h"

namespace jichuan {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

// Received bytes not yet used, read from the source on demand.
class ReceiveBuffer {
 public:
  explicit ReceiveBuffer(ByteSource& source) : source_(source) {}

  // The next head line without its line end, valid until the next call;
  // nothing when the source ended first, with the bytes of the unfinished
  // line kept in Unused(). The line's bytes with its end come off `budget`;
  // a line that would take more throws OutOfMemoryFailure.
  std::optional<std::string_view> ReadHeadLine(uint64_t& budget) {
    std::size_t known_open = 0;
    while (true) {
      const LineEnd end = FindLineEnd(Unused(), known_open, budget);
      if (end.kind == LineEnd::Kind::kTooLong) throw OutOfMemoryFailure();
      if (end.kind == LineEnd::Kind::kFound) {
        const std::string_view line = Unused().substr(0, end.text_size);
        Use(end.total_size);
        budget -= end.total_size;
        return line;
      }
      known_open = Unused().size();
      if (!Receive()) return std::nullopt;
    }
  }

  std::string_view Unused() const {
    return std::string_view(storage_.data() + begin_, end_ - begin_);
  }
  void Use(std::size_t count) { begin_ += count; }
  bool PeerClosed() const { return peer_closed_; }

  // Appends what the source gives next; false once it has ended.
  bool Receive() {
    if (peer_closed_) return false;
    MakeRoom();
    const std::size_t received = source_.ReadSome(storage_.data() + end_, storage_.size() - end_);
    end_ += received;
    peer_closed_ = received == 0;
    return !peer_closed_;
  }

 private:
  // At least kReadSize bytes of space after the unused ones, which move to
  // the front first. The storage grows only while a line is unfinished, and
  // the callers bound lines.
  void MakeRoom() {
    if (storage_.size() - end_ >= kReadSize) return;
    if (begin_ > 0) {
      std::memmove(storage_.data(), storage_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (storage_.size() - end_ < kReadSize) storage_.resize(std::max(end_ + kReadSize, 2 * end_));
  }

  ByteSource& source_;
  std::vector<char> storage_;
  std::size_t begin_ = 0;  // the unused bytes are storage_[begin_, end_)
  std::size_t end_ = 0;
  bool peer_closed_ = false;
};

StatusLine ReceiveStatusLine(ReceiveBuffer& buffer, uint64_t& head_budget) {
  const std::optional<std::string_view> line = buffer.ReadHeadLine(head_budget);
  if (line) return ReadStatusLine(*line);
  const std::string_view partial = buffer.Unused();
  if (partial.empty()) throw ConnectionClosedFailure();
  // The line was cut by the close, so even a code that reads as a number is
  // not a status: the code text goes into the failure.
  const std::string_view after_version =
      partial.substr(std::min(partial.find(' '), partial.size()));
  const std::string_view reply_text =
      after_version.empty() ? after_version : after_version.substr(1);
  throw MalformedReplyFailure(ByteText(reply_text.substr(0, reply_text.find(' '))));
}

// The field lines up to the empty line that ends the head.
ReplyFields ReceiveFields(ReceiveBuffer& buffer, uint64_t& head_budget) {
  ReplyFieldReader reader;
  while (true) {
    const std::optional<std::string_view> line = buffer.ReadHeadLine(head_budget);
    if (!line) throw ConnectionClosedFailure();
    if (line->empty()) return reader.Finish();
    reader.TakeLine(*line);
  }
}

ByteText ReceiveBody(ReceiveBuffer& buffer, const ReplyFields& fields, const ReplyBounds& bounds) {
  BodyFramer framer(fields.framing, fields.content_length, bounds.max_body_bytes,
                    bounds.max_head_bytes);
  while (true) {
    buffer.Use(framer.Feed(buffer.Unused()));
    if (framer.IsDone()) return framer.TakeBody();
    if (!buffer.Receive()) {
      framer.FeedEnd();
      return framer.TakeBody();
    }
  }
}

}  // namespace

Reply ReadReply(ByteSource& source, const ReplyBounds& bounds) {
  ReceiveBuffer buffer(source);
  uint64_t head_budget = bounds.max_head_bytes;
  while (true) {
    Reply reply;
    reply.status = ReceiveStatusLine(buffer, head_budget);
    reply.fields = ReceiveFields(buffer, head_budget);
    const int32_t code = reply.status.code;
    if (code >= 100 && code <= 199 && code != 101) continue;
    if (StatusHasNoBody(code)) reply.fields.framing = BodyFraming::kNone;
    if (code != 101) reply.body = ReceiveBody(buffer, reply.fields, bounds);
    reply.peer_closed = buffer.PeerClosed();
    return reply;
  }
}

}  // namespace jichuan
