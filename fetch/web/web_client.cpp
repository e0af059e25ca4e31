/*
 * Sends one GET for an address over a connection of its own and hands back the reply, as it came
 * from Exchange or judged from FetchPage. The scheme and the proxy settings pick one of four
 * routes: TLS straight to the host, TLS through a tunnel, plain HTTP straight, or plain HTTP
 * forwarded by the proxy. What is thrown on those routes leaves Exchange through
 * RethrowAsFetchFailure. The only state that changes between calls is the TLS trust, read for the
 * first secure exchange and kept under a mutex.
 */
#include "fetch/web/web_client.h"

#include "fetch/reply_head.h"
#include "fetch/request_head.h"
#include "fetch/socket_channel.h"
#include "fetch/web/proxy_channel.h"
#include "fetch/web/secure_channel.h"

namespace jichuan {
namespace {

constexpr uint16_t kSecurePort = 443;
constexpr int32_t kProxyAuthenticationRequired = 407;

}  // namespace

bool IsSecureAddress(const ByteText& address) {
  return StartsWithIgnoringAsciiCase(address.View(), "https://");
}

WebClient::WebClient(WebClientSettings settings) : settings_(std::move(settings)) {}

Reply WebClient::Exchange(const ByteText& address) const {
  // The scheme is tested on the text TurnBackslashes gives, while SplitAddress gets the address as
  // it came.
  const bool secure = IsSecureAddress(TurnBackslashes(address));
  const RequestTarget request = SplitAddress(address, secure ? kSecurePort : kPlainHttpPort);
  const std::optional<ProxyAddress> proxy =
      ProxyFor(settings_.proxies, secure, request.host.View(), request.port);
  try {
    if (secure) {
      std::unique_ptr<SocketChannel> transport =
          proxy ? std::make_unique<ProxyChannel>(*proxy, ProxyChannel::Use::kTunnel,
                                                 settings_.user_agent)
                : std::make_unique<SocketChannel>();
      const std::unique_ptr<ByteChannel> channel =
          OpenSecureChannel(address, Trust(), std::move(transport));
      // Even through a tunnel the head is the one for a straight connection; only
      // ExchangeForwarded builds the proxy's form.
      return ExchangeOver(*channel, request, BuildRequestHead(request, settings_.user_agent),
                          settings_.bounds);
    }
    if (proxy) return ExchangeForwarded(request, *proxy);
    SocketChannel channel;
    return ExchangeOver(channel, request, BuildRequestHead(request, settings_.user_agent),
                        settings_.bounds);
  } catch (...) {
    RethrowAsFetchFailure();
  }
}

std::shared_ptr<const SecureTrust> WebClient::Trust() const {
  // Held through the load, so that exchanges starting together wait for one read instead of each
  // making their own.
  std::lock_guard lock(trust_mutex_);
  // A failed read is not kept: each exchange says so, as the first did.
  if (!trust_) trust_ = LoadSecureTrust(settings_.extra_authority_file);
  return trust_;
}

// The proxy is the peer here, so what goes wrong after connecting is its doing.
Reply WebClient::ExchangeForwarded(const RequestTarget& request, const ProxyAddress& proxy) const {
  // Made outside the try below, so a failure thrown while making the channel keeps its own type
  // and is not retold as a broken-off exchange.
  ProxyChannel channel(proxy, ProxyChannel::Use::kForwarding, settings_.user_agent);
  const ByteText head = BuildForwardRequestHead(request, settings_.user_agent, proxy.credentials);
  Reply reply;
  try {
    reply = ExchangeOver(channel, request, head, settings_.bounds);
  } catch (const SocketFailure& failure) {
    throw ProxyBrokeOffFailure(proxy, "broke off the exchange", failure);
  } catch (const ConnectionClosedFailure& failure) {
    throw ProxyBrokeOffFailure(proxy, "broke off the exchange", failure);
  } catch (const MalformedReplyFailure& failure) {
    throw ProxyBrokeOffFailure(proxy, "gave a malformed answer", failure);
  }
  // Tested before the class 4 and 5 case, which 407 would also meet: it is thrown, not returned
  // with a note.
  if (reply.status.code == kProxyAuthenticationRequired) {
    throw ProxyRefusalFailure(proxy, "", reply.status.code, reply.status.reply_text);
  }
  // A proxy answers for itself with these too (401 in place of 407, 502 to 504
  // when nothing answers behind it): say where the reply came through, not
  // whose it is.
  if (reply.status.code / 100 == 4 || reply.status.code / 100 == 5) {
    reply.status.reply_text =
        reply.status.reply_text + ByteText(" through the proxy " + ProxyName(proxy));
  }
  return reply;
}

ByteText WebClient::FetchPage(const ByteText& address) const {
  Reply reply = Exchange(address);
  // Copied before the move below gives the reply away, since the catch block still needs it.
  const ByteText location = reply.fields.location;
  try {
    return JudgeReply(std::move(reply));
  } catch (const ReplyFailure& failure) {
    // A class 2 reply can end here too, as JudgeReply refuses one that has a Location.
    std::optional<VerificationMark> mark = FindVerificationRedirect(location);
    if (!mark) throw;
    throw VerificationRedirectFailure(failure.StatusCode(), failure.ReplyText(), std::move(*mark));
  }
}

}  // namespace jichuan
