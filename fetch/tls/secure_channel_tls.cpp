/*
 * Gives callers a TLS channel over the transport they hand in, holding a share of the trust;
 * nothing is connected yet.
 */
#include "fetch/web/secure_channel.h"

#include "fetch/tls/tls_channel.h"

namespace jichuan {

std::unique_ptr<ByteChannel> OpenSecureChannel(const ByteText& /*address*/,
                                               const std::shared_ptr<const SecureTrust>& trust,
                                               std::unique_ptr<SocketChannel> transport) {
  return std::make_unique<TlsChannel>(trust, std::move(transport));
}

}  // namespace jichuan
