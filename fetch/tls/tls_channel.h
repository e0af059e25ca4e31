// One TLS connection to a server, over a TCP connection to its first IPv4
// address or through a proxy's tunnel, where every wait ends at a deadline.
// The host name is sent in the handshake (none for a dotted address); the
// server's certificate is checked against the system's store, an extra
// authority when one is given, and the host asked for. One body per system:
// OpenSSL through Asio's SSL stream (tls_channel_openssl.cpp); on Windows the
// system's TLS, Schannel asked through SSPI (tls_channel_schannel.cpp), its
// certificate checked by SchannelTrust.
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
#include "fetch/web/secure_channel.h"

namespace jichuan {

// SecureTrust (fetch/web/secure_channel.h) is defined by each body: on
// OpenSSL the client context that verifies the peer, on Windows the
// authorities SchannelTrust checks a certificate against.

class TlsChannel : public ByteChannel {
 public:
  // A secure channel as fetch/web/secure_channel.h describes it; on Windows an
  // authority file that holds no certificate is refused too.
  explicit TlsChannel(const std::optional<std::string>& extra_authority_file,
                      std::unique_ptr<SocketChannel> transport = std::make_unique<SocketChannel>());
  // The same with the trust read already (LoadSecureTrust).
  TlsChannel(std::shared_ptr<const SecureTrust> trust, std::unique_ptr<SocketChannel> transport);
  ~TlsChannel() override;
  TlsChannel(const TlsChannel&) = delete;
  TlsChannel& operator=(const TlsChannel&) = delete;

  void Connect(const std::string& host, uint16_t port, Clock::time_point deadline) override;

  void SetWaitBounds(Clock::duration idle, Clock::time_point whole_deadline) override;
  void WriteAll(std::string_view bytes) override;

  // Under Schannel also 0 once the server asks to renegotiate, which this
  // client does not do.
  std::size_t ReadSome(char* into, std::size_t size) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace jichuan
