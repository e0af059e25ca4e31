// Web addresses by their parts: the one reading of a fetch address (scheme,
// user information, host, port and the rest), the port rule every caller
// shares, and the resolving of a reference (a Location value, say) against the
// address it was met at. Nothing is percent-encoded or decoded, letter case is
// kept, and bytes from 0x80 up are ordinary bytes of a part.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "search/byte_text.h"

namespace jichuan {

// An address read as "[scheme://][userinfo@]host[:port][rest]".
struct AddressParts {
  // The bytes before "://" when they are a scheme: an ASCII letter, then
  // letters, digits, "+", "-" or "."; empty otherwise, and then the whole
  // address is read from its first byte on as the authority and rest.
  ByteText scheme;
  // The authority (up to the first "/", "?" or "#") up to its last "@", when
  // it holds one: "user:password" of "http://user:password@host:port/".
  std::optional<ByteText> userinfo;
  // After the user information, up to the next ":" or the authority's end; a
  // host that begins with "[" (an IPv6 literal) runs to its "]" first, which it
  // keeps, so "[::1]" has no port in it. May be empty ("http:///x").
  ByteText host;
  // The bytes after the ":" that ends the host, to the authority's end; there
  // even when empty ("http://h:/"). Whether it is a usable port is
  // ReadPortNumber's answer.
  std::optional<ByteText> port;
  // Path, query and fragment as written, from the byte that ends the authority
  // ("/", "?" or "#"); empty when the address ends with the authority.
  ByteText rest;
  friend bool operator==(const AddressParts&, const AddressParts&) = default;
};

// Reads `address` as it stands; a "\" is an ordinary byte here (see
// ReadFetchAddress).
//   "http://u:p@Host:8080/s?wd=x" -> "http", "u:p", "Host", "8080", "/s?wd=x"
//   "HTTPS://h?q"                 -> "HTTPS", none, "h", none, "?q"
//   "h:8080/x" (no "://")         -> "", none, "h", "8080", "/x"
AddressParts ReadAddressParts(std::string_view address);

// The address with every lone "\" turned into "/". A GBK lead byte and the
// byte after it are passed over together, so a double-byte character whose
// second byte is 0x5C stays as it is.
ByteText TurnBackslashes(const ByteText& address);

// The address as the fetch reads it: ReadAddressParts of TurnBackslashes, so
// "http:\\h:81\s" is host "h", port "81", rest "/s". Whoever checks an address
// ahead of a fetch (a command-line option, say) checks this reading of its
// GBK bytes.
AddressParts ReadFetchAddress(const ByteText& address);

// The port that `port_text` names: one or more ASCII digits (leading zeros
// allowed) of a value from 1 to 65535. Nothing for any other text: the empty
// one, a sign, a blank, a byte after the digits, 0 or more than 65535.
//   "8080" -> 8080   "08080" -> 8080   "+8080", " 8080", "8080x", "65536", "" -> nothing
std::optional<uint16_t> ReadPortNumber(std::string_view port_text);

// `reference` resolved against the absolute address `base` by the generic
// rules of web addresses: both are split into scheme (":" ends it; it must be
// a scheme as above), "//" authority, path, "?" query and "#" fragment; a
// reference with a scheme is taken whole (also when it names the base's
// scheme), one with an authority keeps its own path; otherwise an empty path
// keeps the base's path (and its query when the reference has none), a path
// beginning with "/" replaces it, and any other path replaces the base path's
// last segment. "." and ".." segments are removed from the resulting path; a
// ".." above the root is dropped. The fragment is always the reference's.
//   base "http://a/b/c/d;p?q": "g" -> "http://a/b/c/g", "../g" -> "http://a/b/g",
//   "?y" -> "http://a/b/c/d;p?y", "//g" -> "http://g", "../../../g" -> "http://a/g"
ByteText ResolveReference(const ByteText& base, const ByteText& reference);

}  // namespace jichuan
