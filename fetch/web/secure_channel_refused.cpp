#include "fetch/web/secure_channel.h"

#include "fetch/fetch_failure.h"

namespace jichuan {

std::shared_ptr<const SecureTrust> LoadSecureTrust(
    const std::optional<std::string>& /*extra_authority_file*/) {
  return nullptr;
}

std::unique_ptr<ByteChannel> OpenSecureChannel(const ByteText& address,
                                               const std::shared_ptr<const SecureTrust>& /*trust*/,
                                               std::unique_ptr<SocketChannel> /*transport*/) {
  throw SecureChannelFailure("This build has no TLS: " + std::string(address.View()) +
                             " cannot be asked.");
}

}  // namespace jichuan
