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

namespace boost::asio::ssl {
class context;
}

namespace jichuan {

// The client context of TLS: the system's certificate authorities and those of
// `extra_authority_file`, a PEM file, verifying the peer. One serves every
// channel of a run, from any thread. Throws SecureChannelFailure when the
// file cannot be read.
std::shared_ptr<boost::asio::ssl::context> MakeTlsContext(
    const std::optional<std::string>& extra_authority_file);

class TlsChannel : public ByteChannel {
 public:
  // A secure channel as secure_channel.h describes it.
  explicit TlsChannel(const std::optional<std::string>& extra_authority_file,
                      std::unique_ptr<SocketChannel> transport = std::make_unique<SocketChannel>());
  // The same with a context made already (MakeTlsContext).
  TlsChannel(std::shared_ptr<boost::asio::ssl::context> context,
             std::unique_ptr<SocketChannel> transport);
  ~TlsChannel() override;
  TlsChannel(const TlsChannel&) = delete;
  TlsChannel& operator=(const TlsChannel&) = delete;

  void Connect(const std::string& host, uint16_t port, Clock::time_point deadline) override;

  void SetWaitBounds(Clock::duration idle, Clock::time_point whole_deadline) override;
  void WriteAll(std::string_view bytes) override;

  std::size_t ReadSome(char* into, std::size_t size) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace jichuan
