#include "search/address_parts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace jichuan {
namespace {

struct PartsCase {
  const char* name;
  std::string address;
  AddressParts expected;
};

class ReadAddressPartsCase : public ::testing::TestWithParam<PartsCase> {};

TEST_P(ReadAddressPartsCase, SplitsAtTheSameBytesForEveryCaller) {
  const AddressParts parts = ReadAddressParts(GetParam().address);
  const AddressParts& expected = GetParam().expected;
  EXPECT_EQ(parts.scheme, expected.scheme);
  EXPECT_EQ(parts.userinfo, expected.userinfo);
  EXPECT_EQ(parts.host, expected.host);
  EXPECT_EQ(parts.port, expected.port);
  EXPECT_EQ(parts.rest, expected.rest);
}

const std::nullopt_t kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Table, ReadAddressPartsCase,
    ::testing::Values(
        PartsCase{"WithoutPort",
                  "http://www.baidu.com/s?wd=a",
                  {"http", kNone, "www.baidu.com", kNone, "/s?wd=a"}},
        PartsCase{
            "WithPort", "http://127.0.0.1:8080/s", {"http", kNone, "127.0.0.1", "8080", "/s"}},
        PartsCase{"UserinfoWithPassword",
                  "http://user:pass@proxy:3128",
                  {"http", "user:pass", "proxy", "3128", ""}},
        PartsCase{"UserinfoEndsAtTheLastAt", "http://a@b:c@h/", {"http", "a@b:c", "h", kNone, "/"}},
        PartsCase{"EmptyUserinfo", "http://@h/", {"http", "", "h", kNone, "/"}},
        PartsCase{"AtInThePathIsNoUserinfo", "http://h/a@b", {"http", kNone, "h", kNone, "/a@b"}},
        PartsCase{
            "Ipv6LiteralWithPort", "http://[::1]:8080/", {"http", kNone, "[::1]", "8080", "/"}},
        PartsCase{"Ipv6LiteralWithoutPort",
                  "http://[fe80::1]/x",
                  {"http", kNone, "[fe80::1]", kNone, "/x"}},
        PartsCase{
            "UnclosedBracketIsAnOrdinaryHost", "http://[::1/", {"http", kNone, "[", ":1", "/"}},
        PartsCase{"EmptyHost", "http:///x", {"http", kNone, "", kNone, "/x"}},
        PartsCase{"EmptyHostWithPort", "http://:81/x", {"http", kNone, "", "81", "/x"}},
        PartsCase{"EmptyPortIsThere", "http://h:/", {"http", kNone, "h", "", "/"}},
        PartsCase{"PortTextRunsToTheAuthoritysEnd",
                  "http://h:+8080x/",
                  {"http", kNone, "h", "+8080x", "/"}},
        PartsCase{"QueryWithoutPath", "http://h?wd=a/b", {"http", kNone, "h", kNone, "?wd=a/b"}},
        PartsCase{"QueryEndsThePort", "http://h:8080?wd=", {"http", kNone, "h", "8080", "?wd="}},
        PartsCase{"FragmentEndsTheHost", "http://h#top", {"http", kNone, "h", kNone, "#top"}},
        PartsCase{"NothingAfterTheHost", "http://h", {"http", kNone, "h", kNone, ""}},
        PartsCase{"UppercaseSchemeAndHostKept",
                  "HTTPS://WWW.Baidu.COM/S",
                  {"HTTPS", kNone, "WWW.Baidu.COM", kNone, "/S"}},
        PartsCase{"SchemeWithDigitsAndSigns",
                  "svn+ssh.2-x://h/",
                  {"svn+ssh.2-x", kNone, "h", kNone, "/"}},
        PartsCase{"NoSchemeReadsFromTheStart", "h:8080/x", {"", kNone, "h", "8080", "/x"}},
        PartsCase{"SchemeOnlyInTheQueryIsNone",
                  "/s?u=http://w/",
                  {"", kNone, "", kNone, "/s?u=http://w/"}},
        PartsCase{"SchemeMustBeginWithALetter", "1a://h/", {"", kNone, "1a", "", "//h/"}},
        // A "\" is a byte like any other here; ReadFetchAddress turns it first.
        PartsCase{"BackslashIsOrdinary", "http:\\\\h\\s", {"", kNone, "http", "\\\\h\\s", ""}},
        PartsCase{"GbkBytesInThePath",
                  "http://h/\xD6\xD0/\xD5\x5C?wd=\xCE\xC4",
                  {"http", kNone, "h", kNone, "/\xD6\xD0/\xD5\x5C?wd=\xCE\xC4"}},
        PartsCase{"GbkBytesInTheHost",
                  "http://\xD6\xD0\xCE\xC4:81/",
                  {"http", kNone, "\xD6\xD0\xCE\xC4", "81", "/"}},
        PartsCase{"Empty", "", {"", kNone, "", kNone, ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFetchAddressTest, TurnsBackslashesBeforeReading) {
  EXPECT_EQ(ReadFetchAddress("http:\\\\h:81\\s\\t"),
            (AddressParts{"http", std::nullopt, "h", "81", "/s/t"}));
  // The trail byte 0x5C of a GBK character is no separator.
  EXPECT_EQ(ReadFetchAddress("http://h\xD5\x5C:81/"),
            (AddressParts{"http", std::nullopt, "h\xD5\x5C", "81", "/"}));
}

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

struct PortCase {
  const char* name;
  const char* text;
  std::optional<uint16_t> port;
};

class ReadPortNumberCase : public ::testing::TestWithParam<PortCase> {};

TEST_P(ReadPortNumberCase, PlainDigitsFromOneTo65535) {
  EXPECT_EQ(ReadPortNumber(GetParam().text), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadPortNumberCase,
    ::testing::Values(
        PortCase{"Plain", "8080", 8080}, PortCase{"Lowest", "1", 1},
        PortCase{"Highest", "65535", 65535}, PortCase{"LeadingZeros", "0000008080", 8080},
        PortCase{"Zero", "0", std::nullopt}, PortCase{"AboveTheRange", "65536", std::nullopt},
        PortCase{"FarAboveTheRange", "4294975376", std::nullopt},
        PortCase{"Empty", "", std::nullopt}, PortCase{"PlusSign", "+8080", std::nullopt},
        PortCase{"MinusSign", "-1", std::nullopt}, PortCase{"LeadingBlank", " 8080", std::nullopt},
        PortCase{"TrailingBlank", "8080 ", std::nullopt},
        PortCase{"LetterAfter", "8080x", std::nullopt}, PortCase{"HexPrefix", "0x50", std::nullopt},
        PortCase{"FullWidthDigits", "\xA3\xB8\xA3\xB0", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResolveCase {
  const char* name;
  const char* reference;
  const char* resolved;
};

class ResolveReferenceCase : public ::testing::TestWithParam<ResolveCase> {};

// The worked examples of the generic syntax of web addresses, all against one base.
TEST_P(ResolveReferenceCase, AgainstTheExampleBase) {
  EXPECT_EQ(ResolveReference("http://a/b/c/d;p?q", GetParam().reference),
            ByteText(GetParam().resolved));
}

INSTANTIATE_TEST_SUITE_P(
    Normal, ResolveReferenceCase,
    ::testing::Values(
        ResolveCase{"OtherScheme", "g:h", "g:h"}, ResolveCase{"Segment", "g", "http://a/b/c/g"},
        ResolveCase{"DotSegment", "./g", "http://a/b/c/g"},
        ResolveCase{"SegmentAndSlash", "g/", "http://a/b/c/g/"},
        ResolveCase{"AbsolutePath", "/g", "http://a/g"},
        ResolveCase{"Authority", "//g", "http://g"},
        ResolveCase{"Query", "?y", "http://a/b/c/d;p?y"},
        ResolveCase{"SegmentAndQuery", "g?y", "http://a/b/c/g?y"},
        ResolveCase{"Fragment", "#s", "http://a/b/c/d;p?q#s"},
        ResolveCase{"SegmentAndFragment", "g#s", "http://a/b/c/g#s"},
        ResolveCase{"SegmentQueryFragment", "g?y#s", "http://a/b/c/g?y#s"},
        ResolveCase{"Parameter", ";x", "http://a/b/c/;x"},
        ResolveCase{"SegmentAndParameter", "g;x", "http://a/b/c/g;x"},
        ResolveCase{"All", "g;x?y#s", "http://a/b/c/g;x?y#s"},
        ResolveCase{"Empty", "", "http://a/b/c/d;p?q"}, ResolveCase{"Dot", ".", "http://a/b/c/"},
        ResolveCase{"DotSlash", "./", "http://a/b/c/"}, ResolveCase{"DotDot", "..", "http://a/b/"},
        ResolveCase{"DotDotSlash", "../", "http://a/b/"},
        ResolveCase{"DotDotSegment", "../g", "http://a/b/g"},
        ResolveCase{"TwoUp", "../..", "http://a/"},
        ResolveCase{"TwoUpSlash", "../../", "http://a/"},
        ResolveCase{"TwoUpSegment", "../../g", "http://a/g"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Abnormal, ResolveReferenceCase,
    ::testing::Values(ResolveCase{"ThreeUpStopsAtTheRoot", "../../../g", "http://a/g"},
                      ResolveCase{"FourUpStopsAtTheRoot", "../../../../g", "http://a/g"},
                      ResolveCase{"DotAfterRoot", "/./g", "http://a/g"},
                      ResolveCase{"DotDotAfterRoot", "/../g", "http://a/g"},
                      ResolveCase{"TrailingDotInName", "g.", "http://a/b/c/g."},
                      ResolveCase{"LeadingDotInName", ".g", "http://a/b/c/.g"},
                      ResolveCase{"TrailingDotsInName", "g..", "http://a/b/c/g.."},
                      ResolveCase{"LeadingDotsInName", "..g", "http://a/b/c/..g"},
                      ResolveCase{"DotThenUp", "./../g", "http://a/b/g"},
                      ResolveCase{"DotInTheMiddle", "./g/.", "http://a/b/c/g/"},
                      ResolveCase{"DotSegmentInside", "g/./h", "http://a/b/c/g/h"},
                      ResolveCase{"UpInside", "g/../h", "http://a/b/c/h"},
                      ResolveCase{"DotInParameter", "g;x=1/./y", "http://a/b/c/g;x=1/y"},
                      ResolveCase{"UpInParameter", "g;x=1/../y", "http://a/b/c/y"},
                      ResolveCase{"DotsInQueryStay", "g?y/./x", "http://a/b/c/g?y/./x"},
                      ResolveCase{"UpsInQueryStay", "g?y/../x", "http://a/b/c/g?y/../x"},
                      ResolveCase{"DotsInFragmentStay", "g#s/./x", "http://a/b/c/g#s/./x"},
                      ResolveCase{"UpsInFragmentStay", "g#s/../x", "http://a/b/c/g#s/../x"},
                      // The reading that keeps the reference whole when it names
                      // the base's scheme, not the backward-compatible one.
                      ResolveCase{"SameSchemeIsTakenWhole", "http:g", "http:g"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OtherBaseCase {
  const char* name;
  const char* base;
  const char* reference;
  const char* resolved;
};

TEST(ResolveReferenceTest, BasesOfOtherShapes) {
  const OtherBaseCase cases[] = {
      {"BaseWithoutPathGainsRoot", "http://h", "g", "http://h/g"},
      {"LocationOnTheEngine", "http://www.baidu.com/s?wd=x", "/link?url=a",
       "http://www.baidu.com/link?url=a"},
      {"ReferenceWithSchemeDropsItsDots", "http://h/a", "https://o/x/../y", "https://o/y"},
      {"AuthorityKeptWithPortAndUserinfo", "http://u@h:81/a/b", "c", "http://u@h:81/a/c"},
      {"GbkBytesPassThrough", "http://h/\xD6\xD0/x", "\xCE\xC4?wd=\xD5\x5C",
       "http://h/\xD6\xD0/\xCE\xC4?wd=\xD5\x5C"},
      {"UpPastARelativeBase", "a/b", "../../c", "/c"},
  };
  for (const OtherBaseCase& c : cases) {
    EXPECT_EQ(ResolveReference(c.base, c.reference), ByteText(c.resolved)) << c.name;
  }
}

}  // namespace
}  // namespace jichuan
