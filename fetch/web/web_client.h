// The fetch of jichuan-search: the window's GET, over plain HTTP or over TLS,
// straight or through an HTTP proxy, with a User-Agent of the caller's
// choice, giving the reply as it came or judged as the window judges it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "fetch/fetch_failure.h"
#include "fetch/http_client.h"
#include "fetch/reply_reader.h"
#include "fetch/web/proxy_settings.h"
#include "search/byte_text.h"
#include "search/verification_marks.h"

namespace jichuan {

class SecureTrust;

struct WebClientSettings {
  FetchBounds bounds;
  // The User-Agent line's value; the request is otherwise the five lines.
  std::string user_agent;
  // A PEM file of certificate authorities trusted besides the system's, by
  // its UTF-8 name.
  std::optional<std::string> extra_authority_file;
  // The proxies requests go through; none unless set.
  ProxySettings proxies;
};

// A redirect to the engine's verification page. The message is the reply
// text, as for any other refused reply ("302 Found").
class VerificationRedirectFailure : public ReplyFailure {
 public:
  VerificationRedirectFailure(int32_t status_code, const ByteText& reply_text,
                              VerificationMark mark)
      : ReplyFailure(status_code, reply_text), mark_(std::move(mark)) {}
  const VerificationMark& Mark() const { return mark_; }

 private:
  VerificationMark mark_;
};

// Whether `address` asks for TLS: it begins with "https://", letter case aside.
bool IsSecureAddress(const ByteText& address);

class WebClient {
 public:
  explicit WebClient(WebClientSettings settings);

  // One GET of `address` ("http://" or "https://" host[:port]/...; port 80
  // or 443 when none is named) over a new connection that is closed
  // afterwards. Nothing is judged and no redirect is followed. Throws the
  // failures of the fetch (InvalidPortFailure, before connecting, for a port
  // that is not a number from 1 to 65535), and SecureChannelFailure for TLS.
  //
  // When the settings name a proxy for the address (ProxyFor), an http
  // address is asked of the proxy in absolute form, with the proxy's
  // credentials, and an https address through a CONNECT tunnel, TLS then
  // running with the host itself. Failures of the proxy are its own
  // (proxy_channel.h): ProxyConnectFailure, ProxyRefusalFailure (also for a
  // forwarded request answered 407), and ProxyBrokeOffFailure, also for a
  // forwarded request whose exchange with the proxy failed after connecting
  // ("the proxy 127.0.0.1:3128 broke off the exchange: Connection Closed
  // Gracefully."). Other replies come as they came, but that a forwarded
  // request's class 4 or 5 reply, which the proxy may have given itself (a 401
  // in place of 407, a 502, 503 or 504 with no host behind it), has
  // " through the proxy HOST:PORT" after its reply text ("503 Service
  // Unavailable through the proxy 127.0.0.1:3128"). A reply through a CONNECT
  // tunnel is the host's.
  Reply Exchange(const ByteText& address) const;

  // Exchange judged as the window's fetch judges it: the body of a class 2
  // reply without Location, else ReplyFailure; a redirect whose Location bears
  // a verification mark is VerificationRedirectFailure.
  ByteText FetchPage(const ByteText& address) const;

 private:
  Reply ExchangeForwarded(const RequestTarget& request, const ProxyAddress& proxy) const;
  // The trust of the https exchanges: read at the first one, then kept, so
  // that a run reads its authorities once however many links it looks up.
  std::shared_ptr<const SecureTrust> Trust() const;

  WebClientSettings settings_;
  mutable std::mutex trust_mutex_;
  mutable std::shared_ptr<const SecureTrust> trust_;
};

}  // namespace jichuan
