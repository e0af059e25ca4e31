#include "fetch/socket_error_codes.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#endif

#include <cerrno>

#include <gtest/gtest.h>
#include <boost/asio/error.hpp>

namespace jichuan {
namespace {

struct Mapping {
  int system_error;
  int windows_code;
};

class SocketCodeMapping : public ::testing::TestWithParam<Mapping> {};

TEST_P(SocketCodeMapping, SystemErrorGivesWindowsCode) {
  const boost::system::error_code error(GetParam().system_error, boost::system::system_category());
  EXPECT_EQ(WindowsSocketCode(error), GetParam().windows_code);
}

#ifdef _WIN32

// Windows reports these codes itself: they pass as they are.
INSTANTIATE_TEST_SUITE_P(
    Winsock, SocketCodeMapping,
    ::testing::Values(Mapping{WSAECONNREFUSED, 10061}, Mapping{WSAETIMEDOUT, 10060},
                      Mapping{WSAENETUNREACH, 10051}, Mapping{WSAECONNRESET, 10054},
                      Mapping{WSAECONNABORTED, 10053}, Mapping{WSAEADDRINUSE, 10048},
                      Mapping{WSAEWOULDBLOCK, 10035}, Mapping{WSAENOTEMPTY, 10066}));

#else

INSTANTIATE_TEST_SUITE_P(Errno, SocketCodeMapping,
                         ::testing::Values(Mapping{ECONNREFUSED, 10061}, Mapping{ETIMEDOUT, 10060},
                                           Mapping{ENETUNREACH, 10051},
                                           Mapping{EHOSTUNREACH, 10065}, Mapping{ENETDOWN, 10050},
                                           Mapping{ECONNRESET, 10054}, Mapping{ECONNABORTED, 10053},
                                           Mapping{EPIPE, 10054}, Mapping{EINTR, 10004},
                                           Mapping{EACCES, 10013}, Mapping{EMFILE, 10024},
                                           Mapping{EADDRINUSE, 10048},
                                           Mapping{EADDRNOTAVAIL, 10049}, Mapping{EAGAIN, 10035},
                                           Mapping{ENOTEMPTY, 10066}));

TEST(SocketCodeMapping, ErrorsWithoutCounterpartGiveNothing) {
  EXPECT_EQ(WindowsSocketCode(boost::system::error_code(ENOENT, boost::system::system_category())),
            std::nullopt);
}

#endif

TEST(SocketCodeMapping, AsioNamesMapToo) {
  EXPECT_EQ(WindowsSocketCode(boost::asio::error::connection_refused), 10061);
  EXPECT_EQ(WindowsSocketCode(boost::asio::error::connection_reset), 10054);
  EXPECT_EQ(WindowsSocketCode(boost::asio::error::timed_out), 10060);
}

TEST(SocketCodeMapping, EndOfStreamIsNoSocketError) {
  EXPECT_EQ(WindowsSocketCode(boost::asio::error::eof), std::nullopt);
}

TEST(ResolverCodeMapping, GetaddrinfoAnswers) {
  EXPECT_EQ(WindowsResolverCode(EAI_NONAME, 0), 11001);
  EXPECT_EQ(WindowsResolverCode(EAI_AGAIN, 0), 11002);
  EXPECT_EQ(WindowsResolverCode(EAI_FAIL, 0), 11003);
#ifdef _WIN32
  EXPECT_EQ(WindowsResolverCode(WSANO_DATA, 0), 11004);
#else
  EXPECT_EQ(WindowsResolverCode(EAI_NODATA, 0), 11004);
  EXPECT_EQ(WindowsResolverCode(EAI_SYSTEM, ENETUNREACH), 10051);
  EXPECT_EQ(WindowsResolverCode(EAI_MEMORY, 0), std::nullopt);
#endif
}

}  // namespace
}  // namespace jichuan
