// The one address a fetch connects to, looked up within a deadline.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/ip/address.hpp>

#include "fetch/bounded_wait.h"

namespace jichuan {

// `host` read as an address: a dotted IPv4 address ("127.0.0.1") or an IPv6
// one, with or without the brackets an address puts around it ("[::1]");
// nothing for a name, which TLS checks as a name rather than as an address.
std::optional<boost::asio::ip::address> AddressLiteral(const std::string& host);

// A dotted IPv4 address as it stands, and so an IPv6 literal, with or
// without the brackets an address puts around it ("[::1]"); for a name, the
// first IPv4 address of the resolver's answer, else its first IPv6 address. The resolver runs on a
// thread of its own, so a lookup that outlives `deadline` is left behind instead of waited for.
// Throws SocketFailure: the resolver's code as Windows gives it (11001-11004), 10060 once the
// deadline has passed, or the system's code when no thread can be had for the resolver.
boost::asio::ip::address ResolveFirstAddress(const std::string& host,
                                             WaitClock::time_point deadline);

}  // namespace jichuan
