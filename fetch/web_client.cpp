#include "fetch/web_client.h"

#include <new>

#include <boost/system/system_error.hpp>

#include "fetch/reply_judgement.h"
#include "fetch/request_head.h"
#include "fetch/socket_channel.h"
#include "fetch/socket_error_codes.h"
#include "fetch/tls_channel.h"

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
  const ByteText head = BuildRequestHead(request, settings_.user_agent);
  try {
    if (secure) {
#ifdef JICHUAN_WITH_TLS
      TlsChannel channel(settings_.extra_authority_file);
      return ExchangeOver(channel, request, head, settings_.bounds);
#else
      throw SecureChannelFailure("This build has no TLS: " + std::string(address.View()) +
                                 " cannot be asked.");
#endif
    }
    SocketChannel channel;
    return ExchangeOver(channel, request, head, settings_.bounds);
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryFailure();
  } catch (const boost::system::system_error& error) {
    throw SocketFailure(SocketFailureCode(error.code()));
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
