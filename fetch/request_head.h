// From a fetch address to the request that goes on the wire.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "search/address_parts.h"
#include "search/byte_text.h"

namespace jichuan {

// Where a request goes and what it asks for, as taken from its address.
struct RequestTarget {
  ByteText host;    // exactly as written in the address, letter case kept
  uint16_t port;    // the default port when the address names none
  ByteText target;  // "/" and everything after the "/" that ends the host
  friend bool operator==(const RequestTarget&, const RequestTarget&) = default;
};

// The port of a plain http address that names none.
inline constexpr uint16_t kPlainHttpPort = 80;

// The request for `address` as ReadFetchAddress reads it (address_parts.h):
// its host, its port (`default_port` when it names none) and as target its
// rest, with "/" put in front unless the rest begins with one. Nothing is
// percent-encoded or decoded; user information is not sent.
//   "http://h:8080/s?wd=x" -> "h", 8080, "/s?wd=x"   "http://h?q" -> "h", 80, "/?q"
// Throws InvalidPortFailure when the address names a port that is not a
// number from 1 to 65535 (ReadPortNumber): "http://h:+8080/", "http://h:/".
RequestTarget SplitAddress(const ByteText& address, uint16_t default_port = kPlainHttpPort);

// The User-Agent value of every request unless a caller names another:
// "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR 1.1.4322)".
std::string_view DefaultUserAgent();

// The request head, five lines ended by CR LF: "GET target HTTP/1.1", Host,
// Accept, User-Agent (with `user_agent` as its value) and the empty line.
// Bytes from 0x80 up go out raw.
ByteText BuildRequestHead(const RequestTarget& request,
                          std::string_view user_agent = DefaultUserAgent());

// The value of a Proxy-Authorization line for "user:password": "Basic " and
// their base64. "Aladdin:open sesame" -> "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==".
std::string BasicAuthorization(std::string_view credentials);

// The head for an HTTP proxy that forwards the request: BuildRequestHead's,
// but the request line names the whole address in absolute form, with the
// port only when it is not 80, and with `proxy_credentials` a
// Proxy-Authorization line (BasicAuthorization) comes before the empty line.
//   "h", 8080, "/s?wd=x" -> "GET http://h:8080/s?wd=x HTTP/1.1"
//   "h", 80, "/"         -> "GET http://h/ HTTP/1.1"
ByteText BuildForwardRequestHead(const RequestTarget& request, std::string_view user_agent,
                                 const std::optional<std::string>& proxy_credentials);

// The head that asks an HTTP proxy for a tunnel to the request's host and
// port: "CONNECT h:443 HTTP/1.1", Host with the same "h:443", User-Agent,
// Proxy-Authorization with `proxy_credentials`, and the empty line.
ByteText BuildConnectHead(const RequestTarget& request, std::string_view user_agent,
                          const std::optional<std::string>& proxy_credentials);

}  // namespace jichuan
