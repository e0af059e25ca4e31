// One TLS connection to a server, over a TCP connection to its first IPv4
// address or through a proxy's tunnel, where every wait ends at a deadline. The server's
// certificate is verified against the system's store (and an extra authority when one is given),
// and must name the host asked for; the host name is sent in the handshake.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fetch/byte_channel.h"
#include "fetch/fetch_failure.h"
#include "fetch/socket_channel.h"

namespace jichuan {

class TlsChannel : public ByteChannel {
 public:
  // `extra_authority_file`: the UTF-8 name of a PEM file of certificate
  // authorities trusted besides the system's. `transport` is the connection TLS runs over: a
  // plain one, or a proxy's that leads to the host once connected
  // (ProxyChannel). Throws SecureChannelFailure when the file cannot be read.
  explicit TlsChannel(const std::optional<std::string>& extra_authority_file,
                      std::unique_ptr<SocketChannel> transport = std::make_unique<SocketChannel>());
  ~TlsChannel() override;
  TlsChannel(const TlsChannel&) = delete;
  TlsChannel& operator=(const TlsChannel&) = delete;

  // Connects the transport to `host` (a dotted address is taken as it
  // stands) and completes the handshake by `deadline`. Throws the transport's
  // failures (SocketFailure as the plain channel does, 10060 for the
  // deadline) and SecureChannelFailure for a refused certificate or a failed
  // handshake.
  void Connect(const std::string& host, uint16_t port, Clock::time_point deadline) override;

  void SetWaitBounds(Clock::duration idle, Clock::time_point whole_deadline) override;
  void WriteAll(std::string_view bytes) override;

  // 0 once the server has closed, with or without the closing TLS message.
  std::size_t ReadSome(char* into, std::size_t size) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace jichuan
