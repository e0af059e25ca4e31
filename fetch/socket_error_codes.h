// The Windows socket error codes that the failure texts speak of, and how this
// system's socket and resolver errors become them: on Windows they are those
// codes already; elsewhere one table maps the errno values onto them.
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

// The Windows socket code for an error of a socket operation. On Windows the
// system's own code as it is (WSAECONNREFUSED is 10061); elsewhere
// ECONNREFUSED gives 10061, ETIMEDOUT 10060, and so on. Nothing for an error
// of another kind (end of stream) or without a Windows counterpart (ENOENT).
std::optional<int> WindowsSocketCode(const boost::system::error_code& error);

// The code a socket failure carries for `error`: its Windows socket code, or
// the system's own number when it has none (ENOENT stays 2 on Linux).
int SocketFailureCode(const boost::system::error_code& error);

// The Windows socket code for a non-zero answer of getaddrinfo. On Windows the
// answer is that code already. Elsewhere (`errno_value` is read for
// EAI_SYSTEM): a name not found gives 11001, a temporary failure 11002, an
// unrecoverable one 11003, a name without address 11004.
std::optional<int> WindowsResolverCode(int getaddrinfo_error, int errno_value);

}  // namespace jichuan
