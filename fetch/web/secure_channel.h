// The channel an https address is asked over. Each build of jichuan-search
// links one body: jichuan_fetch_web_tls opens a TlsChannel
// (fetch/tls/secure_channel_tls.cpp), over OpenSSL or, on Windows, the
// system's Schannel; jichuan_fetch_web, which links no TLS, refuses
// (secure_channel_refused.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fetch/byte_channel.h"
#include "fetch/socket_channel.h"
#include "search/byte_text.h"

namespace jichuan {

// A channel, not yet connected, for asking `address`; `extra_authority_file`
// is a PEM file of certificate authorities trusted besides the system's, and
// `transport` the connection TLS runs over (a proxy's tunnel, say).
// Throws SecureChannelFailure: for an authority file that cannot be read, and
// in the build without TLS always, naming the address:
// "This build has no TLS: https://host/ cannot be asked."
std::unique_ptr<ByteChannel> OpenSecureChannel(
    const ByteText& address, const std::optional<std::string>& extra_authority_file,
    std::unique_ptr<SocketChannel> transport = std::make_unique<SocketChannel>());

}  // namespace jichuan
