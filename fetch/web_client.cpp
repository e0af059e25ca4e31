#include "fetch/web_client.h"

#include <algorithm>

#include "fetch/reply_head.h"
#include "fetch/request_head.h"
#include "fetch/secure_channel.h"
#include "fetch/socket_channel.h"

namespace jichuan {
namespace {

constexpr uint16_t kSecurePort = 443;

// Whether the address's host part names a port; without one, a TLS address
// goes to 443 rather than the plain default.
bool NamesPort(std::string_view address) {
  const size_t scheme_end = address.find("://");
  const size_t host_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const size_t slash = std::min(address.find('/', host_start), address.size());
  return address.substr(host_start, slash - host_start).find(':') != std::string_view::npos;
}

}  // namespace

bool IsSecureAddress(const ByteText& address) {
  return StartsWithIgnoringAsciiCase(address.View(), "https://");
}

WebClient::WebClient(WebClientSettings settings) : settings_(std::move(settings)) {}

Reply WebClient::Exchange(const ByteText& address) const {
  const ByteText turned = TurnBackslashes(address);
  RequestTarget request = SplitAddress(turned);
  const bool secure = IsSecureAddress(turned);
  if (secure && !NamesPort(turned.View())) request.port = kSecurePort;
  const ByteText head = BuildRequestHead(request, settings_.user_agent);
  try {
    if (secure) {
      const std::unique_ptr<ByteChannel> channel =
          OpenSecureChannel(address, settings_.extra_authority_file);
      return ExchangeOver(*channel, request, head, settings_.bounds);
    }
    SocketChannel channel;
    return ExchangeOver(channel, request, head, settings_.bounds);
  } catch (...) {
    RethrowAsFetchFailure();
  }
}

ByteText WebClient::FetchPage(const ByteText& address) const {
  Reply reply = Exchange(address);
  const ByteText location = reply.fields.location;
  try {
    return JudgeReply(std::move(reply));
  } catch (const ReplyFailure& failure) {
    std::optional<VerificationMark> mark = FindVerificationRedirect(location);
    if (!mark) throw;
    throw VerificationRedirectFailure(failure.StatusCode(), failure.ReplyText(), std::move(*mark));
  }
}

}  // namespace jichuan
