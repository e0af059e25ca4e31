#include "fetch/request_head.h"

#include <gtest/gtest.h>

#include <string>

namespace jichuan {
namespace {

struct Backslashes {
  const char* name;
  const char* address;
  const char* turned;
};

class TurnBackslashesCase : public ::testing::TestWithParam<Backslashes> {};

TEST_P(TurnBackslashesCase, OnlyLoneBackslashesTurn) {
  EXPECT_EQ(TurnBackslashes(GetParam().address), ByteText(GetParam().turned));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TurnBackslashesCase,
    ::testing::Values(
        Backslashes{"InQuery", "http://h/s?wd=a\\b", "http://h/s?wd=a/b"},
        Backslashes{"InSchemeAndPath", "http:\\\\h\\s", "http://h/s"},
        // 0x5C as the trail byte of a GBK character stays.
        Backslashes{"GbkTrailByteStays", "http://h/s?wd=\xD5\x5C", "http://h/s?wd=\xD5\x5C"},
        Backslashes{"GbkTrailThenLoneBackslash", "http://h/s?wd=\x81\x5C\\",
                    "http://h/s?wd=\x81\x5C/"},
        // A lead byte takes the byte after it whatever it is, so the pairing
        // runs from the start: the 0x5C after two lead bytes is lone.
        Backslashes{"AfterWholeGbkCharacter", "http://h/s?wd=\xB0\xA1\\",
                    "http://h/s?wd=\xB0\xA1/"},
        Backslashes{"AfterTwoLeadBytes", "http://h/s?wd=\xB0\xB0\x5C", "http://h/s?wd=\xB0\xB0/"},
        Backslashes{"LoneLeadByteAtEnd", "http://h/s?wd=\xB0", "http://h/s?wd=\xB0"}),
    [](const auto& info) { return std::string(info.param.name); });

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
                      Split{"LetterPortIsDefault", "http://h:abc/x", {"h", 80, "/x"}},
                      Split{"EmptyPortIsDefault", "http://h:/x", {"h", 80, "/x"}},
                      Split{"PortOverRangeIsDefault", "http://h:70000/x", {"h", 80, "/x"}},
                      Split{"NoPathIsRoot", "http://h", {"h", 80, "/"}},
                      Split{"RootPath", "http://h/", {"h", 80, "/"}},
                      Split{"PathKeptAsWritten", "http://h//a b?c#d", {"h", 80, "//a b?c#d"}},
                      // The host ends at the first ":" or "/", whichever comes first.
                      Split{"ColonInPathIsNoPort", "http://h/a:b", {"h", 80, "/a:b"}},
                      Split{"GbkBytesInQuery",
                            "http://h/s?wd=\xD6\xD0\xCE\xC4",
                            {"h", 80, "/s?wd=\xD6\xD0\xCE\xC4"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildRequestHead, ExactlyFiveLines) {
  const ByteText head = BuildRequestHead({"Www.Example.com", 8080, "/s?ie=gbk&wd=\xD6\xD0%20x"});
  EXPECT_EQ(head, ByteText("GET /s?ie=gbk&wd=\xD6\xD0%20x HTTP/1.1\r\n"
                           "Host: Www.Example.com\r\n"
                           "Accept: text/html, */*\r\n"
                           "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; "
                           "Maxthon; .NET CLR 1.1.4322)\r\n"
                           "\r\n"));
}

TEST(BuildRequestHead, NamedUserAgentReplacesOnlyThatValue) {
  const ByteText head = BuildRequestHead({"h", 80, "/s"}, "jichuan-test/1.0 (analyst)");
  EXPECT_EQ(head, ByteText("GET /s HTTP/1.1\r\n"
                           "Host: h\r\n"
                           "Accept: text/html, */*\r\n"
                           "User-Agent: jichuan-test/1.0 (analyst)\r\n"
                           "\r\n"));
}

}  // namespace
}  // namespace jichuan
