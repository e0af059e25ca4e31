/*
 * Checks the text side of a request, from an address to the bytes that would be sent. SplitAddress
 * cuts an address into host, port and target, and the builders turn those three into a head for a
 * direct request, for one forwarded by a proxy, or for a CONNECT tunnel. BasicAuthorization
 * supplies the credentials value that the two proxy forms carry. Most heads are compared as a
 * whole, so the order, spelling and line ends of the fields are all fixed here.
 */
#include "fetch/request_head.h"

#include <gtest/gtest.h>

#include <string>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

struct Split {
  const char* name;
  const char* address;
  RequestTarget expected;
};

class SplitAddressCase : public ::testing::TestWithParam<Split> {};

TEST_P(SplitAddressCase, HostPortTarget) {
  const RequestTarget request = SplitAddress(GetParam().address);
  EXPECT_EQ(request.host, GetParam().expected.host);
  EXPECT_EQ(request.port, GetParam().expected.port);
  EXPECT_EQ(request.target, GetParam().expected.target);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitAddressCase,
    ::testing::Values(Split{"DefaultPort",
                            "http://www.baidu.com/s?ie=gbk&wd=%20a",
                            {"www.baidu.com", 80, "/s?ie=gbk&wd=%20a"}},
                      Split{"HostCaseKept", "http://WWW.Baidu.COM/s", {"WWW.Baidu.COM", 80, "/s"}},
                      Split{"ExplicitPort",
                            "http://127.0.0.1:8080/s?ie=gbk&wd=x",
                            {"127.0.0.1", 8080, "/s?ie=gbk&wd=x"}},
                      Split{"PortWithLeadingZeros", "http://h:08080/x", {"h", 8080, "/x"}},
                      Split{"NoPathIsRoot", "http://h", {"h", 80, "/"}},
                      Split{"RootPath", "http://h/", {"h", 80, "/"}},
                      Split{"PathKeptAsWritten", "http://h//a b?c#d", {"h", 80, "//a b?c#d"}},
                      // The host ends at the first ":", "/", "?" or "#".
                      Split{"ColonInPathIsNoPort", "http://h/a:b", {"h", 80, "/a:b"}},
                      Split{"QueryWithoutPathGainsRoot", "http://h?wd=a", {"h", 80, "/?wd=a"}},
                      Split{"QueryEndsThePort", "http://h:8080?wd=a", {"h", 8080, "/?wd=a"}},
                      Split{"UserinfoIsNotSent", "http://u:p@h:81/x", {"h", 81, "/x"}},
                      Split{"BackslashesTurnFirst", "http:\\\\h:81\\s", {"h", 81, "/s"}},
                      Split{"GbkBytesInQuery",
                            "http://h/s?wd=\xD6\xD0\xCE\xC4",
                            {"h", 80, "/s?wd=\xD6\xD0\xCE\xC4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second argument is used only when the address names no port. Without that argument the
// default is 80, as in the table above.
TEST(SplitAddressTest, DefaultPortOnlyWhenNoneIsNamed) {
  EXPECT_EQ(SplitAddress("https://h/", 443).port, 443);
  EXPECT_EQ(SplitAddress("https://h:8443/", 443).port, 8443);
}

struct BadPort {
  const char* name;
  const char* address;
  const char* message;
};

class SplitAddressBadPortCase : public ::testing::TestWithParam<BadPort> {};

// Every port that the command line refuses is refused here too, never asked
// at the default port instead.
TEST_P(SplitAddressBadPortCase, ThrowsInvalidPortFailure) {
  try {
    SplitAddress(GetParam().address);
    ADD_FAILURE() << "no failure";
  } catch (const InvalidPortFailure& failure) {
    EXPECT_EQ(failure.Message(), ByteText(GetParam().message));
  }
}

// The message quotes everything between the colon and the next "/", "?" or the end, so an address
// that lacks its "/" shows "8080wd" in full. A plus sign and a leading blank are listed because C
// number parsing such as strtol would accept both. Zero is a number, yet outside 1 to 65535.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitAddressBadPortCase,
    ::testing::Values(
        BadPort{"Letters", "http://h:abc/x", "'abc' is not a valid port number (1 to 65535)"},
        BadPort{"Empty", "http://h:/x", "'' is not a valid port number (1 to 65535)"},
        BadPort{"OverRange", "http://h:70000/x", "'70000' is not a valid port number (1 to 65535)"},
        BadPort{"Zero", "http://h:0/x", "'0' is not a valid port number (1 to 65535)"},
        BadPort{"PlusSign", "http://h:+8080/", "'+8080' is not a valid port number (1 to 65535)"},
        BadPort{"LeadingBlank", "http://h: 8080/",
                "' 8080' is not a valid port number (1 to 65535)"},
        BadPort{"LetterAfterDigits", "http://h:8080x/",
                "'8080x' is not a valid port number (1 to 65535)"},
        BadPort{"RunsIntoTheKeyword", "http://h:8080wd",
                "'8080wd' is not a valid port number (1 to 65535)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fifth line is the empty one that ends the head. The target goes out byte for byte, with its
// GBK bytes and its "%20" as given.
TEST(BuildRequestHead, ExactlyFiveLines) {
  const ByteText head = BuildRequestHead({"Www.Example.com", 8080, "/s?ie=gbk&wd=\xD6\xD0%20x"});
  // A hexadecimal escape takes in every hex digit that follows it. The "%" ends this one; a digit
  // or a letter from a to f placed there would need a split literal.
  EXPECT_EQ(head, ByteText("GET /s?ie=gbk&wd=\xD6\xD0%20x HTTP/1.1\r\n"
                           "Host: Www.Example.com\r\n"
                           "Accept: text/html, */*\r\n"
                           "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; "
                           "Maxthon; .NET CLR 1.1.4322)\r\n"
                           "\r\n"));
}

// The user agent is an optional second argument; left out, the long value of the test above is
// sent.
TEST(BuildRequestHead, NamedUserAgentReplacesOnlyThatValue) {
  const ByteText head = BuildRequestHead({"h", 80, "/s"}, "jichuan-test/1.0 (analyst)");
  EXPECT_EQ(head, ByteText("GET /s HTTP/1.1\r\n"
                           "Host: h\r\n"
                           "Accept: text/html, */*\r\n"
                           "User-Agent: jichuan-test/1.0 (analyst)\r\n"
                           "\r\n"));
}

struct Base64Case {
  const char* name;
  const char* credentials;
  const char* value;
};

class BasicAuthorizationCase : public ::testing::TestWithParam<Base64Case> {};

// Base64 turns 3 bytes into 4 characters: "a:" has 2 bytes and ends in one "=", "ab:" has 3 and
// needs none, "ab:c" has 4 and ends in two. The bytes above 0x7F must be taken as unsigned, or
// sign extension would spoil the neighbouring bits.
TEST_P(BasicAuthorizationCase, Base64OfTheCredentials) {
  EXPECT_EQ(BasicAuthorization(GetParam().credentials), GetParam().value);
}

// Each length modulo 3, so every padding shows.
INSTANTIATE_TEST_SUITE_P(Table, BasicAuthorizationCase,
                         ::testing::Values(Base64Case{"OnePadding", "a:", "Basic YTo="},
                                           Base64Case{"NoPadding", "ab:", "Basic YWI6"},
                                           Base64Case{"TwoPaddings", "ab:c", "Basic YWI6Yw=="},
                                           Base64Case{"Blank", "Aladdin:open sesame",
                                                      "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
                                           Base64Case{"HighBytes", "\xD6\xD0:\xFF",
                                                      "Basic 1tA6/w=="},
                                           Base64Case{"EmptyPassword", "user:", "Basic dXNlcjo="}),
                         [](const auto& info) { return std::string(info.param.name); });

// A proxy learns the destination from the request line, so scheme and host stand there in front of
// the target.
TEST(BuildForwardRequestHead, AbsoluteFormWithThePortOnlyWhenNotTheDefault) {
  EXPECT_EQ(
      BuildForwardRequestHead({"Www.Example.com", 8080, "/s?wd=\xD6\xD0"}, "ua", std::nullopt),
      ByteText("GET http://Www.Example.com:8080/s?wd=\xD6\xD0 HTTP/1.1\r\n"
               "Host: Www.Example.com\r\n"
               "Accept: text/html, */*\r\n"
               "User-Agent: ua\r\n"
               "\r\n"));
  // The first 29 characters reach just past "Host:", enough to show that no ":80" follows the
  // host.
  EXPECT_EQ(BuildForwardRequestHead({"h", 80, "/"}, "ua", std::nullopt).View().substr(0, 29),
            "GET http://h/ HTTP/1.1\r\nHost:");
}

// The field is the last one before the blank line and appears only when credentials are passed;
// with std::nullopt the head has no such line.
TEST(BuildForwardRequestHead, CredentialsGoInProxyAuthorization) {
  EXPECT_EQ(BuildForwardRequestHead({"h", 80, "/s"}, "ua", "user:secret"),
            ByteText("GET http://h/s HTTP/1.1\r\n"
                     "Host: h\r\n"
                     "Accept: text/html, */*\r\n"
                     "User-Agent: ua\r\n"
                     "Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"
                     "\r\n"));
}

// The target plays no part here, be it "/" or empty. The port is written even when it is 443,
// while the forward form leaves out its default of 80, and there is no Accept line. The second
// head shows credentials added in the same place as in the forward form.
TEST(BuildConnectHead, NamesHostAndPortTwice) {
  EXPECT_EQ(BuildConnectHead({"www.baidu.com", 443, "/"}, "ua", std::nullopt),
            ByteText("CONNECT www.baidu.com:443 HTTP/1.1\r\n"
                     "Host: www.baidu.com:443\r\n"
                     "User-Agent: ua\r\n"
                     "\r\n"));
  EXPECT_EQ(BuildConnectHead({"h", 8443, ""}, "ua", "u:p"),
            ByteText("CONNECT h:8443 HTTP/1.1\r\n"
                     "Host: h:8443\r\n"
                     "User-Agent: ua\r\n"
                     "Proxy-Authorization: Basic dTpw\r\n"
                     "\r\n"));
}

}  // namespace
}  // namespace jichuan
