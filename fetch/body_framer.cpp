#include "fetch/body_framer.h"

#include <algorithm>
#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include "fetch/fetch_failure.h"
#include "search/failure.h"

namespace jichuan {
namespace {

namespace http = boost::beast::http;
using boost::beast::error_code;
using boost::beast::string_view;

// Longest chunk line (size and extensions) taken before the reply counts as
// malformed; real servers send a few bytes.
constexpr std::uint32_t kChunkLineLimit = 64 * 1024;
constexpr std::uint64_t kReserveLimit = 16 * 1024 * 1024;

// The parser is given a head of our own making that holds only the framing, so
// it never sees the status line or fields it would refuse (reason-less lines,
// codes other than three digits, bare LF line ends, Content-Length beside
// chunked). Fields of the chunked trailer are passed over, not stored.
std::string FramingHead(BodyFraming framing, uint64_t content_length) {
  std::string head = "HTTP/1.1 200 X\r\n";
  if (framing == BodyFraming::kNone) head += "Content-Length: 0\r\n";
  if (framing == BodyFraming::kLength)
    head += "Content-Length: " + std::to_string(content_length) + "\r\n";
  if (framing == BodyFraming::kChunked) head += "Transfer-Encoding: chunked\r\n";
  return head + "\r\n";
}

// The chunk size text at the start of bytes the parser refused: after the CR
// LF that ends the chunk before, up to the extensions or the line end.
ByteText ChunkSizeText(std::string_view refused) {
  if (refused.starts_with("\r\n")) refused.remove_prefix(2);
  refused = refused.substr(0, refused.find_first_of(";\r\n"));
  while (!refused.empty() && (refused.back() == ' ' || refused.back() == '\t'))
    refused.remove_suffix(1);
  return ByteText(refused);
}

}  // namespace

class BodyFramer::Parser : public http::basic_parser<false> {
 public:
  explicit Parser(uint64_t max_body) : max_body_(max_body) {
    header_limit(kChunkLineLimit);
    body_limit(max_body);
    eager(true);
  }
  std::string body;

 private:
  void on_request_impl(http::verb, string_view, string_view, int, error_code&) override {}
  void on_response_impl(int, string_view, int, error_code&) override {}
  void on_field_impl(http::field, string_view, string_view, error_code&) override {}
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code&) override {
    // A promised length is only a promise: reserve no more than a page's worth.
    if (length)
      body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, kReserveLimit)));
  }
  std::size_t on_body_impl(string_view bytes, error_code& ec) override { return Append(bytes, ec); }
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, string_view bytes, error_code& ec) override {
    return Append(bytes, ec);
  }
  void on_finish_impl(error_code&) override {}

  // Beast's own body limit is not applied to every path in 1.74, so the bound
  // is kept here as well.
  std::size_t Append(string_view bytes, error_code& ec) {
    if (body.size() + bytes.size() > max_body_) {
      ec = http::error::body_limit;
      return 0;
    }
    body.append(bytes.data(), bytes.size());
    return bytes.size();
  }

  uint64_t max_body_;
};

BodyFramer::BodyFramer(BodyFraming framing, uint64_t content_length, uint64_t max_body)
    : parser_(std::make_unique<Parser>(max_body)) {
  if (framing == BodyFraming::kLength && content_length > max_body) throw OutOfMemoryFailure();
  const std::string head = FramingHead(framing, content_length);
  error_code ec;
  parser_->put(boost::asio::buffer(head), ec);
  if (ec && ec != http::error::need_more) throw OutOfMemoryFailure();
}

BodyFramer::~BodyFramer() = default;

std::size_t BodyFramer::Feed(std::string_view bytes) {
  if (parser_->is_done() || bytes.empty()) return 0;
  error_code ec;
  const std::size_t used = parser_->put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
  if (!ec || ec == http::error::need_more) return used;
  if (ec == http::error::body_limit) throw OutOfMemoryFailure();
  // A bad chunk line, or a trailer line the parser refuses.
  throw MalformedReplyFailure(ChunkSizeText(bytes.substr(used)));
}

void BodyFramer::FeedEnd() {
  if (parser_->is_done()) return;
  error_code ec;
  parser_->put_eof(ec);
  if (ec || !parser_->is_done()) throw ConnectionClosedFailure();
}

bool BodyFramer::IsDone() const { return parser_->is_done(); }

ByteText BodyFramer::TakeBody() { return ByteText(std::move(parser_->body)); }

}  // namespace jichuan
