// A connection made through an HTTP proxy: to the proxy itself, which either
// forwards plain HTTP requests written in absolute form, or, asked with
// CONNECT, opens a tunnel to the host that TLS then runs through. Its
// failures name the proxy by host and port, never its credentials.
#pragma once

#include <cstdint>
#include <string>

#include "fetch/fetch_failure.h"
#include "fetch/socket_channel.h"
#include "fetch/web/proxy_settings.h"
#include "search/failure.h"

namespace jichuan {

// The proxy could not be reached. For a refused connection (socket code
// 10061): "the proxy 127.0.0.1:3128 refused the connection"; otherwise the
// socket failure's text on one line: "the proxy 127.0.0.1:3128 could not be
// reached: Socket Error # 10060 Connection timed out."
class ProxyConnectFailure : public Failure {
 public:
  ProxyConnectFailure(const ProxyAddress& proxy, const SocketFailure& failure);
};

// The proxy answered with a status that refuses the request: any but a class 2
// one to CONNECT, 407 to a forwarded request. The message gives the reply
// text: "the proxy 127.0.0.1:3128 answered CONNECT with 407 Proxy
// Authentication Required", "the proxy 127.0.0.1:3128 answered with 407 ...".
class ProxyRefusalFailure : public Failure {
 public:
  // `request` is "CONNECT", or empty for a forwarded request.
  ProxyRefusalFailure(const ProxyAddress& proxy, std::string_view request, int32_t status_code,
                      const ByteText& reply_text);
  int32_t StatusCode() const { return status_code_; }

 private:
  int32_t status_code_;
};

// The proxy broke off: it closed the connection or failed before its answer
// was whole, or its answer is not HTTP. "the proxy 127.0.0.1:3128 " and what
// it did: "closed the connection before answering CONNECT", "did not answer
// CONNECT: Socket Error # 10060 Connection timed out.", and for a forwarded
// request "broke off the exchange: Connection Closed Gracefully."
class ProxyBrokeOffFailure : public Failure {
 public:
  ProxyBrokeOffFailure(const ProxyAddress& proxy, std::string_view what_it_did);
  // `what_it_did`, ": " and the text of the failure met, on one line (its
  // CR LF a blank).
  ProxyBrokeOffFailure(const ProxyAddress& proxy, std::string_view what_it_did,
                       const Failure& cause);
};

// The most bytes a proxy's answer to CONNECT may take, up to its empty line.
inline constexpr std::size_t kMaxConnectAnswerBytes = 16 * 1024;

class ProxyChannel : public SocketChannel {
 public:
  enum class Use {
    kForwarding,  // requests go to the proxy in absolute form
    kTunnel,      // Connect asks the proxy for a tunnel with CONNECT
  };

  // `user_agent` goes into the CONNECT request as into any other.
  ProxyChannel(ProxyAddress proxy, Use use, std::string user_agent);

  // Connects to the proxy in place of `host`:`port`; with kTunnel also asks
  // it for a tunnel to `host`:`port` and returns once it answered with a
  // class 2 status, the connection then leading to the host. Every wait ends
  // by `deadline`. The answer is read up to its empty line and no further, so
  // not a byte of the host's is taken. Throws ProxyConnectFailure,
  // ProxyRefusalFailure and ProxyBrokeOffFailure (also for an answer longer
  // than kMaxConnectAnswerBytes).
  void Connect(const std::string& host, uint16_t port, Clock::time_point deadline) override;

 private:
  void AskForTunnel(const std::string& host, uint16_t port, Clock::time_point deadline);
  std::string ReadConnectAnswer();

  ProxyAddress proxy_;
  Use use_;
  std::string user_agent_;
};

}  // namespace jichuan
