/*
 * Provides the secure channel through Schannel. The trust is loaded once and then shared by the
 * channels opened with it. The TLS-context variant defines the same names, so a program can link
 * only one of the two.
 */
#include "fetch/schannel_channel.h"
#include "fetch/schannel_trust.h"
#include "fetch/secure_channel.h"

namespace jichuan {

class SecureTrust {
 public:
  explicit SecureTrust(std::shared_ptr<const SchannelTrust> trust) : trust(std::move(trust)) {}
  std::shared_ptr<const SchannelTrust> trust;
};

std::shared_ptr<const SecureTrust> LoadSecureTrust(
    const std::optional<std::string>& extra_authority_file) {
  return std::make_shared<const SecureTrust>(
      std::make_shared<const SchannelTrust>(extra_authority_file));
}

std::unique_ptr<ByteChannel> OpenSecureChannel(const ByteText& /*address*/,
                                               const std::shared_ptr<const SecureTrust>& trust,
                                               std::unique_ptr<SocketChannel> transport) {
  // `trust` must not be null; the channel takes over the transport.
  return std::make_unique<SchannelChannel>(trust->trust, std::move(transport));
}

}  // namespace jichuan
