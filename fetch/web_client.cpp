/*
 * Makes one GET over a new plain or TLS channel, straight to the host, and returns the reply as
 * read or judged. FetchPage builds on Exchange: JudgeReply accepts or refuses the reply, and the
 * Location of a refused one is then searched for a verification mark. Only the settings are kept
 * between calls, so each TLS exchange passes the extra authority file to OpenSecureChannel anew.
 */
#include "fetch/web_client.h"

#include "fetch/reply_head.h"
#include "fetch/request_head.h"
#include "fetch/secure_channel.h"
#include "fetch/socket_channel.h"

namespace jichuan {
namespace {

constexpr uint16_t kPlainPort = 80;
constexpr uint16_t kSecurePort = 443;

}  // namespace

bool IsSecureAddress(const ByteText& address) {
  return StartsWithIgnoringAsciiCase(address.View(), "https://");
}

WebClient::WebClient(WebClientSettings settings) : settings_(std::move(settings)) {}

Reply WebClient::Exchange(const ByteText& address) const {
  const bool secure = IsSecureAddress(TurnBackslashes(address));
  const RequestTarget request = SplitAddress(address, secure ? kSecurePort : kPlainPort);
  // Built before the try, so a failure here comes before connecting and does not pass through
  // RethrowAsFetchFailure.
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
