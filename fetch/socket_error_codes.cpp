/*
 * Maps the platform's socket and resolver errors to Windows socket numbers, and those numbers to
 * texts. On Windows the numbers pass through unchanged; elsewhere the tables translate them. An
 * error with no counterpart is reported as nothing, except by SocketFailureCode, which must always
 * answer with a number.
 */
#include "fetch/socket_error_codes.h"

#ifndef _WIN32
#include <netdb.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace jichuan {
namespace {

struct CodeText {
  int code;
  std::string_view text;
};

// The size must match the entries: too many do not compile, and too few leave zeroed entries that
// would match code 0. The texts are handed out exactly as stored, including the space that ends
// 10035's.
constexpr std::array<CodeText, 38> kExplanations{{
    {10004, "Interrupted system call."},
    {10009, "Bad file number."},
    {10013, "Access denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Operation would block. "},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported on socket."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Net dropped connection or reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send or receive after socket is closed."},
    {10059, "Too many references, cannot splice."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10062, "Too many levels of symbolic links."},
    {10063, "File name too long."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10066, "Directory not empty"},
}};

#ifndef _WIN32

// errno values and their Windows socket counterparts (WSAE*). EPIPE is what a
// send on a connection the peer has reset reports here; Windows reports the
// reset itself.
constexpr std::array<std::pair<int, int>, 39> kErrnoCodes{{
    {EINTR, 10004},           {EBADF, 10009},        {EACCES, 10013},
    {EFAULT, 10014},          {EINVAL, 10022},       {EMFILE, 10024},
    {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},  {EALREADY, 10037},
    {ENOTSOCK, 10038},        {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},        {ENETUNREACH, 10051},  {ENETRESET, 10052},
    {ECONNABORTED, 10053},    {ECONNRESET, 10054},   {EPIPE, 10054},
    {ENOBUFS, 10055},         {EISCONN, 10056},      {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {ETOOMANYREFS, 10059}, {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},    {ELOOP, 10062},        {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},       {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},
}};

// getaddrinfo's answers and the resolver codes of Windows sockets (WSAHOST_NOT_FOUND,
// WSATRY_AGAIN, WSANO_RECOVERY, WSANO_DATA).
constexpr std::array<std::pair<int, int>, 6> kResolverCodes{{
    {EAI_NONAME, 11001},
    {EAI_AGAIN, 11002},
    {EAI_FAIL, 11003},
    {EAI_NODATA, 11004},
    {EAI_ADDRFAMILY, 11004},
    {EAI_FAMILY, 10047},
}};

// A linear search that returns the first match, with N deduced so that both tables can use it.
// Several keys may share a result, as ECONNRESET and EPIPE both give 10054, so the mapping cannot
// be reversed.
template <std::size_t N>
std::optional<int> LookUp(const std::array<std::pair<int, int>, N>& table, int value) {
  const auto found = std::find_if(table.begin(), table.end(),
                                  [value](const auto& entry) { return entry.first == value; });
  if (found == table.end()) return std::nullopt;
  return found->second;
}

#endif

}  // namespace

// An unlisted code gives an empty view; the resolver's 11001 to 11004 are among these. The view
// points at a string literal, so it stays valid for the whole run.
std::string_view SocketErrorExplanation(int code) {
  const auto found = std::find_if(kExplanations.begin(), kExplanations.end(),
                                  [code](const CodeText& entry) { return entry.code == code; });
  return found == kExplanations.end() ? std::string_view() : found->text;
}

#ifdef _WIN32

std::optional<int> WindowsSocketCode(const boost::system::error_code& error) {
  // System-category values are already Windows numbers here. Other categories number their errors
  // independently, so their values must not be taken for socket codes.
  if (error.category() == boost::system::system_category()) return error.value();
  return std::nullopt;
}

std::optional<int> WindowsResolverCode(int getaddrinfo_error, int /*errno_value*/) {
  // Windows getaddrinfo returns Windows socket codes itself, so errno has no part in it.
  return getaddrinfo_error;
}

#else

// An errno value can arrive in either category, so both are accepted. ECONNREFUSED becomes 10061,
// for which SocketErrorExplanation gives "Connection refused." A value missing from the table
// gives nothing, as does any other category.
std::optional<int> WindowsSocketCode(const boost::system::error_code& error) {
  if (error.category() == boost::system::system_category() ||
      error.category() == boost::system::generic_category()) {
    return LookUp(kErrnoCodes, error.value());
  }
  return std::nullopt;
}

std::optional<int> WindowsResolverCode(int getaddrinfo_error, int errno_value) {
  // EAI_SYSTEM means that the real reason is in errno. The caller has to save errno right after
  // getaddrinfo, before another call can change it; for other answers `errno_value` is ignored.
  if (getaddrinfo_error == EAI_SYSTEM) return LookUp(kErrnoCodes, errno_value);
  return LookUp(kResolverCodes, getaddrinfo_error);
}

#endif

// Falls back to the error's own number, so the result is not always a Windows code. Asio's
// end-of-file error, for example, belongs to a category of its own and comes back as its raw
// value, which has no explanation in the table.
int SocketFailureCode(const boost::system::error_code& error) {
  return WindowsSocketCode(error).value_or(error.value());
}

}  // namespace jichuan
