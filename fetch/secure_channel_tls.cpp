/*
 * Provides the secure channel over a Boost.Asio TLS context. LoadSecureTrust makes the context
 * once, and each channel opened with that trust shares it.
 */
#include "fetch/secure_channel.h"

#include "fetch/tls_channel.h"

namespace jichuan {

// Wraps the context so that callers can hold and pass the trust without naming a TLS library.
class SecureTrust {
 public:
  explicit SecureTrust(std::shared_ptr<boost::asio::ssl::context> context)
      : context(std::move(context)) {}
  std::shared_ptr<boost::asio::ssl::context> context;
};

std::shared_ptr<const SecureTrust> LoadSecureTrust(
    const std::optional<std::string>& extra_authority_file) {
  return std::make_shared<const SecureTrust>(MakeTlsContext(extra_authority_file));
}

std::unique_ptr<ByteChannel> OpenSecureChannel(const ByteText& /*address*/,
                                               const std::shared_ptr<const SecureTrust>& trust,
                                               std::unique_ptr<SocketChannel> transport) {
  // Copying the shared pointer lets the channel share ownership of the context.
  return std::make_unique<TlsChannel>(trust->context, std::move(transport));
}

}  // namespace jichuan
