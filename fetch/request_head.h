// From a fetch address to the request that goes on the wire.
#pragma once

#include <cstdint>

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

// The request head, five lines ended by CR LF: "GET target HTTP/1.1", Host,
// Accept, User-Agent and the empty line. Bytes from 0x80 up go out raw.
ByteText BuildRequestHead(const RequestTarget& request);

}  // namespace jichuan
