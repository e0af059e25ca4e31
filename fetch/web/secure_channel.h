// The channel an https address is asked over. Each build of jichuan-search
// links one body: jichuan_fetch_web_tls opens a TlsChannel
// (fetch/tls/secure_channel_tls.cpp), over OpenSSL or, on Windows, the
// system's Schannel; jichuan_fetch_web, which links no TLS, refuses
// (secure_channel_refused.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fetch/byte_channel.h"
#include "fetch/socket_channel.h"
#include "search/byte_text.h"

namespace jichuan {

// The line that begins each certificate of a PEM authority file.
inline constexpr std::string_view kPemCertificateStart = "-----BEGIN CERTIFICATE-----";

// What a run's secure channels trust: the system's certificate authorities
// and those of a PEM file besides, read once and shared by every channel
// opened with it, from any thread. Each body defines its own.
class SecureTrust;

// The trust of the system's authorities and those of `extra_authority_file`.
// Throws SecureChannelFailure for an authority file that cannot be read. The
// build without TLS reads nothing and gives none.
std::shared_ptr<const SecureTrust> LoadSecureTrust(
    const std::optional<std::string>& extra_authority_file);

// What every secure channel does, whichever body opens it:
// - It is made with `extra_authority_file`, a PEM file of certificate
//   authorities trusted besides the system's (read then: SecureChannelFailure
//   when it cannot be read), or with a trust read already and shared; and
//   with `transport`, the connection TLS runs over: a plain one, or a proxy's
//   that leads to the host once connected (ProxyChannel).
// - Connect connects the transport to `host` (a dotted address is taken as it
//   stands) and completes the handshake by `deadline`. It throws the
//   transport's failures (SocketFailure as the plain channel does, 10060 for
//   the deadline) and SecureChannelFailure for a refused certificate or a
//   failed handshake: "Secure connection to HOST failed: REASON."
// - ReadSome gives 0 once the server has closed, with or without the closing
//   TLS message.

// A channel, not yet connected, for asking `address`, trusting what `trust`
// (LoadSecureTrust) holds; `transport` is the connection TLS runs over (a
// proxy's tunnel, say). Throws SecureChannelFailure in the build without TLS
// always, naming the address:
// "This build has no TLS: https://host/ cannot be asked."
std::unique_ptr<ByteChannel> OpenSecureChannel(
    const ByteText& address, const std::shared_ptr<const SecureTrust>& trust,
    std::unique_ptr<SocketChannel> transport = std::make_unique<SocketChannel>());

}  // namespace jichuan
