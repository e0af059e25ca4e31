// The Windows socket error codes that the failure texts speak of, and the one
// table that maps this system's socket and resolver errors onto them.
#pragma once

#include <optional>
#include <string_view>
#include <system_error>

#include <boost/system/error_code.hpp>

namespace jichuan {

// The explanation of a Windows socket error code as the error box shows it,
// exactly as stored: 10035 ends in a blank, 10066 has no full stop. A code
// without an explanation gives the empty text.
std::string_view SocketErrorExplanation(int code);

// The Windows socket code for an error of a socket operation: ECONNREFUSED
// gives 10061, ETIMEDOUT 10060, and so on. Nothing when the error has no
// Windows counterpart.
std::optional<int> WindowsSocketCode(const boost::system::error_code& error);

// The Windows socket code for an answer of getaddrinfo (`errno_value` is read
// for EAI_SYSTEM): a name not found gives 11001, a temporary failure 11002, an
// unrecoverable one 11003, a name without address 11004.
std::optional<int> WindowsResolverCode(int getaddrinfo_error, int errno_value);

}  // namespace jichuan
