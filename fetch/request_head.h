// From a fetch address to the request that goes on the wire.
#pragma once

#include <cstdint>
#include <string_view>

#include "search/byte_text.h"

namespace jichuan {

// Where a request goes and what it asks for, as taken from its address.
struct RequestTarget {
  ByteText host;    // exactly as written in the address, letter case kept
  uint16_t port;    // 80 when the address names none or no usable number
  ByteText target;  // "/" and everything after the "/" that ends the host
  friend bool operator==(const RequestTarget&, const RequestTarget&) = default;
};

// The address with every lone "\" turned into "/". A GBK lead byte and the
// byte after it are passed over together, so a double-byte character whose
// second byte is 0x5C stays as it is.
ByteText TurnBackslashes(const ByteText& address);

// Splits "http://host[:port]/rest" (after TurnBackslashes): the host runs from
// after "://" (or from the start when there is none) to the next "/" or ":".
// Nothing is percent-encoded or decoded.
RequestTarget SplitAddress(const ByteText& address);

// The User-Agent value of every request unless a caller names another:
// "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR 1.1.4322)".
std::string_view DefaultUserAgent();

// The request head, five lines ended by CR LF: "GET target HTTP/1.1", Host,
// Accept, User-Agent (with `user_agent` as its value) and the empty line.
// Bytes from 0x80 up go out raw.
ByteText BuildRequestHead(const RequestTarget& request,
                          std::string_view user_agent = DefaultUserAgent());

}  // namespace jichuan
