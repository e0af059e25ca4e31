// One TCP connection to an IPv4 address, where every wait ends at a deadline.
// TLS runs over it through Socket() and Waits(); a proxy's connection is one
// too (proxy_channel.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>

#include "fetch/bounded_wait.h"
#include "fetch/byte_channel.h"

namespace jichuan {

class SocketChannel : public ByteChannel {
 public:
  SocketChannel();
  ~SocketChannel() override;
  SocketChannel(const SocketChannel&) = delete;
  SocketChannel& operator=(const SocketChannel&) = delete;

  // Resolves `host` to its first IPv4 address (a dotted address is taken as
  // it stands), creates and binds a socket and connects to that one address.
  // Throws SocketFailure: the resolver's or the socket's code, 10060 once the
  // deadline has passed, or the code-less texts for a socket that cannot be
  // created or bound.
  void Connect(const std::string& host, uint16_t port, Clock::time_point deadline) override;

  // The connection, for a layer that runs over it once Connect has returned,
  // and the loop and bounds every wait on it keeps to.
  boost::asio::ip::tcp::socket& Socket() { return socket_; }
  BoundedWaits& Waits() { return waits_; }

  void SetWaitBounds(Clock::duration idle, Clock::time_point whole_deadline) override;
  void WriteAll(std::string_view bytes) override;
  std::size_t ReadSome(char* into, std::size_t size) override;

 private:
  BoundedWaits waits_;
  boost::asio::ip::tcp::socket socket_;
};

}  // namespace jichuan
