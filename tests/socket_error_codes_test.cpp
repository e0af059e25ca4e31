/*
 * Checks that socket and name lookup errors come out as the same Windows numbers on every
 * platform. One parameterized test runs over a table of pairs, filled with Winsock codes on
 * Windows and with errno values elsewhere. Errors without a Windows counterpart give an empty
 * optional, which SocketFailureCode replaces by the error's own number. Answers of getaddrinfo
 * have numbers of their own and go through a separate function, which also takes a system error.
 */
#include "fetch/socket_error_codes.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#endif

#include <cerrno>
#include <string>

#include <gtest/gtest.h>
#include <boost/asio/error.hpp>

namespace jichuan {
namespace {

struct Mapping {
  const char* name;
  // The platform's own number, so its value differs between the two tables.
  int system_error;
  // Written out as a number, since the Winsock names do not exist outside Windows.
  int windows_code;
};

class SocketCodeMapping : public ::testing::TestWithParam<Mapping> {};

std::string MappingName(const ::testing::TestParamInfo<Mapping>& info) { return info.param.name; }

TEST_P(SocketCodeMapping, SystemErrorGivesWindowsCode) {
  // The category is part of the error: the same number in another category means something else.
  const boost::system::error_code error(GetParam().system_error, boost::system::system_category());
  EXPECT_EQ(WindowsSocketCode(error), GetParam().windows_code);
}

#ifdef _WIN32

// Windows reports these codes itself: they pass as they are.
INSTANTIATE_TEST_SUITE_P(Winsock, SocketCodeMapping,
                         ::testing::Values(Mapping{"ConnectionRefused", WSAECONNREFUSED, 10061},
                                           Mapping{"TimedOut", WSAETIMEDOUT, 10060},
                                           Mapping{"NetworkUnreachable", WSAENETUNREACH, 10051},
                                           Mapping{"ConnectionReset", WSAECONNRESET, 10054},
                                           Mapping{"ConnectionAborted", WSAECONNABORTED, 10053},
                                           Mapping{"AddressInUse", WSAEADDRINUSE, 10048},
                                           Mapping{"WouldBlock", WSAEWOULDBLOCK, 10035},
                                           Mapping{"DirectoryNotEmpty", WSAENOTEMPTY, 10066}),
                         MappingName);

#else

// Several errors may share one code: EPIPE, a write to a connection already closed, counts as a
// reset and gives 10054 just as ECONNRESET does.
INSTANTIATE_TEST_SUITE_P(Errno, SocketCodeMapping,
                         ::testing::Values(Mapping{"ConnectionRefused", ECONNREFUSED, 10061},
                                           Mapping{"TimedOut", ETIMEDOUT, 10060},
                                           Mapping{"NetworkUnreachable", ENETUNREACH, 10051},
                                           Mapping{"HostUnreachable", EHOSTUNREACH, 10065},
                                           Mapping{"NetworkDown", ENETDOWN, 10050},
                                           Mapping{"ConnectionReset", ECONNRESET, 10054},
                                           Mapping{"ConnectionAborted", ECONNABORTED, 10053},
                                           Mapping{"BrokenPipeCountsAsReset", EPIPE, 10054},
                                           Mapping{"Interrupted", EINTR, 10004},
                                           Mapping{"AccessDenied", EACCES, 10013},
                                           Mapping{"TooManyOpenFiles", EMFILE, 10024},
                                           Mapping{"AddressInUse", EADDRINUSE, 10048},
                                           Mapping{"AddressNotAvailable", EADDRNOTAVAIL, 10049},
                                           Mapping{"TryAgainIsWouldBlock", EAGAIN, 10035},
                                           Mapping{"DirectoryNotEmpty", ENOTEMPTY, 10066}),
                         MappingName);

// ENOENT concerns files, not sockets. The result is empty rather than zero or the raw errno, so
// callers can tell that there was no mapping.
TEST(SocketCodeMapping, ErrorsWithoutCounterpartGiveNothing) {
  EXPECT_EQ(WindowsSocketCode(boost::system::error_code(ENOENT, boost::system::system_category())),
            std::nullopt);
}

#endif

// Asio's names stand for the platform's own numbers, so this test needs no separate version for
// Windows.
TEST(SocketCodeMapping, AsioNamesMapToo) {
  EXPECT_EQ(WindowsSocketCode(boost::asio::error::connection_refused), 10061);
  EXPECT_EQ(WindowsSocketCode(boost::asio::error::connection_reset), 10054);
  EXPECT_EQ(WindowsSocketCode(boost::asio::error::timed_out), 10060);
}

// End of stream belongs to a category of Asio's own, so its number must not be looked up as if it
// were an errno.
TEST(SocketCodeMapping, EndOfStreamIsNoSocketError) {
  EXPECT_EQ(WindowsSocketCode(boost::asio::error::eof), std::nullopt);
}

// What a failure carries: the Windows code where there is one, else the
// error's own number rather than nothing.
TEST(SocketFailureCode, WindowsCodeElseTheErrorsOwnNumber) {
  EXPECT_EQ(SocketFailureCode(boost::asio::error::connection_refused), 10061);
  // Held as an error_code because the bare enumerator has no value() to compare with.
  const boost::system::error_code end_of_stream = boost::asio::error::eof;
  EXPECT_EQ(SocketFailureCode(end_of_stream), end_of_stream.value());
}

// The second argument is the system error, zero where the answer explains itself.
TEST(ResolverCodeMapping, GetaddrinfoAnswers) {
  EXPECT_EQ(WindowsResolverCode(EAI_NONAME, 0), 11001);
  EXPECT_EQ(WindowsResolverCode(EAI_AGAIN, 0), 11002);
  EXPECT_EQ(WindowsResolverCode(EAI_FAIL, 0), 11003);
#ifdef _WIN32
  EXPECT_EQ(WindowsResolverCode(WSANO_DATA, 0), 11004);
#else
  EXPECT_EQ(WindowsResolverCode(EAI_NODATA, 0), 11004);
  // EAI_SYSTEM only says that the cause is in errno, so the result comes from the second argument:
  // ENETUNREACH gives 10051, as it does for a socket.
  EXPECT_EQ(WindowsResolverCode(EAI_SYSTEM, ENETUNREACH), 10051);
  EXPECT_EQ(WindowsResolverCode(EAI_MEMORY, 0), std::nullopt);
#endif
}

}  // namespace
}  // namespace jichuan
