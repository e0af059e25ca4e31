#include "fetch/web/secure_channel.h"

#include "fetch/tls/tls_channel.h"

namespace jichuan {

std::unique_ptr<ByteChannel> OpenSecureChannel(
    const ByteText& /*address*/, const std::optional<std::string>& extra_authority_file,
    std::unique_ptr<SocketChannel> transport) {
  return std::make_unique<TlsChannel>(extra_authority_file, std::move(transport));
}

}  // namespace jichuan
