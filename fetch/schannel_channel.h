// One TLS connection to a server through the system's TLS (Schannel, asked
// through SSPI), over a TCP connection to its first IPv4 address or through a
// proxy's tunnel, where every wait ends at a deadline. The host name is sent
// in the handshake (none for a dotted address); the server's certificate is
// checked by SchannelTrust against the system's store, an extra authority
// when one is given, and the host asked for.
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

class SchannelTrust;

class SchannelChannel : public ByteChannel {
 public:
  // A secure channel as secure_channel.h describes it; an authority file
  // that holds no certificate is refused too.
  explicit SchannelChannel(
      const std::optional<std::string>& extra_authority_file,
      std::unique_ptr<SocketChannel> transport = std::make_unique<SocketChannel>());
  // The same with the trust read already.
  SchannelChannel(std::shared_ptr<const SchannelTrust> trust,
                  std::unique_ptr<SocketChannel> transport);
  ~SchannelChannel() override;
  SchannelChannel(const SchannelChannel&) = delete;
  SchannelChannel& operator=(const SchannelChannel&) = delete;

  void Connect(const std::string& host, uint16_t port, Clock::time_point deadline) override;

  void SetWaitBounds(Clock::duration idle, Clock::time_point whole_deadline) override;
  void WriteAll(std::string_view bytes) override;

  // Also 0 once the server asks to renegotiate, which this client does not do.
  std::size_t ReadSome(char* into, std::size_t size) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace jichuan
