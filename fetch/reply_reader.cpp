#include "fetch/reply_reader.h"

#include <optional>
#include <string_view>
#include <vector>

#include "fetch/body_framer.h"
#include "fetch/fetch_failure.h"
#include "search/failure.h"

namespace jichuan {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

// Received bytes not yet used, read from the source on demand.
class ReceiveBuffer {
 public:
  ReceiveBuffer(ByteSource& source, uint64_t max_held) : source_(source), max_held_(max_held) {}

  // The next line without its LF or the CR before it; nothing when the source
  // ended first, with any bytes of the unfinished line kept in Unused().
  std::optional<std::string> ReadLine() {
    std::size_t searched = 0;  // bytes after used_ known to hold no LF
    while (true) {
      const std::size_t lf = bytes_.find('\n', used_ + searched);
      if (lf != std::string::npos) {
        std::size_t end = lf;
        if (end > used_ && bytes_[end - 1] == '\r') --end;
        std::string line = bytes_.substr(used_, end - used_);
        used_ = lf + 1;
        return line;
      }
      searched = bytes_.size() - used_;
      if (!Receive()) return std::nullopt;
    }
  }

  std::string_view Unused() const { return std::string_view(bytes_).substr(used_); }
  void Use(std::size_t count) { used_ += count; }
  bool PeerClosed() const { return peer_closed_; }

  // Appends what the source gives next; false once it has ended.
  bool Receive() {
    if (peer_closed_) return false;
    Compact();
    if (bytes_.size() - used_ >= max_held_) throw OutOfMemoryFailure();
    const std::size_t old_size = bytes_.size();
    bytes_.resize(old_size + kReadSize);
    const std::size_t received = source_.ReadSome(bytes_.data() + old_size, kReadSize);
    bytes_.resize(old_size + received);
    peer_closed_ = received == 0;
    return !peer_closed_;
  }

 private:
  void Compact() {
    if (used_ == 0 || used_ < bytes_.size() / 2) return;
    bytes_.erase(0, used_);
    used_ = 0;
  }

  ByteSource& source_;
  uint64_t max_held_;
  std::string bytes_;
  std::size_t used_ = 0;
  bool peer_closed_ = false;
};

StatusLine ReceiveStatusLine(ReceiveBuffer& buffer) {
  std::optional<std::string> line = buffer.ReadLine();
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
ReplyFields ReceiveFields(ReceiveBuffer& buffer, uint64_t max_held) {
  std::vector<std::string> lines;
  uint64_t held = 0;
  while (true) {
    std::optional<std::string> line = buffer.ReadLine();
    if (!line) throw ConnectionClosedFailure();
    if (line->empty()) break;
    held += line->size();
    if (held > max_held) throw OutOfMemoryFailure();
    lines.push_back(std::move(*line));
  }
  return ReadFieldLines(std::vector<std::string_view>(lines.begin(), lines.end()));
}

ByteText ReceiveBody(ReceiveBuffer& buffer, const ReplyFields& fields, uint64_t max_held) {
  BodyFramer framer(fields.framing, fields.content_length, max_held);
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

Reply ReadReply(ByteSource& source, uint64_t max_held) {
  ReceiveBuffer buffer(source, max_held);
  while (true) {
    Reply reply;
    reply.status = ReceiveStatusLine(buffer);
    reply.fields = ReceiveFields(buffer, max_held);
    const int32_t code = reply.status.code;
    if (code >= 100 && code <= 199 && code != 101) continue;
    if (StatusHasNoBody(code)) reply.fields.framing = BodyFraming::kNone;
    if (code != 101) reply.body = ReceiveBody(buffer, reply.fields, max_held);
    reply.peer_closed = buffer.PeerClosed();
    return reply;
  }
}

}  // namespace jichuan
