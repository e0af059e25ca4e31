// The HTTP client that performs FetchPage: one HTTP/1.1 GET over a new TCP
// connection per fetch, with the five-line request head and nothing else.
#pragma once

#include <chrono>
#include <memory>

#include "fetch/byte_channel.h"
#include "fetch/reply_reader.h"
#include "fetch/request_head.h"
#include "search/byte_text.h"

namespace jichuan {

// Bounds on one fetch. Each wait passed raises the socket failure with code
// 10060 ("Connection timed out.").
struct FetchBounds {
  std::chrono::milliseconds connect{30'000};    // resolving plus connecting
  std::chrono::milliseconds idle_read{30'000};  // a read that receives nothing
  std::chrono::milliseconds whole{120'000};     // the whole exchange
  // The most bytes the reply's head (line ends included) and its body may
  // take; more raises OutOfMemoryFailure ("Out of memory") instead of
  // exhausting the machine.
  ReplyBounds reply;
};

// One GET over `channel`: connects it to the request's host and port within
// the connect bound, sends `head` and reads the reply, each wait within the
// idle bound and all of it within the whole bound. Nothing is judged; the
// channel is left as the reply left it.
Reply ExchangeOver(ByteChannel& channel, const RequestTarget& request, const ByteText& head,
                   const FetchBounds& bounds);

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The body at `address` ("http://host[:port]/..."), byte for byte. Throws
  // one of the failures of fetch_failure.h; never returns a partial body.
  ByteText FetchPage(const ByteText& address);

  FetchBounds& Bounds() { return bounds_; }

 private:
  struct Connection;
  static std::unique_ptr<Connection> OpenConnection();
  FetchBounds bounds_;
  std::unique_ptr<Connection> connection_;  // kept open between fetches when the reply allows
};

}  // namespace jichuan
