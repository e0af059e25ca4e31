#include "cli/row_cleaning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/code_page.h"

namespace jichuan {
namespace {

constexpr auto kUtf8 = OutputEncoding::kUtf8;
constexpr auto kGbk = OutputEncoding::kGbk;

// A text cleaned for UTF-8 output and, from its GBK bytes, for GBK output
// (compared in UTF-8).
struct CleanCase {
  std::string name;
  std::string text;  // UTF-8, every character one GBK holds
  std::string in_utf8;
  std::string in_gbk;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const testing::TestParamInfo<CleanCase>& info) { return info.param.name; }

class CleanTitleTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanTitleTest, DecodesThenJoinsBlanks) {
  const CleanCase& c = GetParam();
  EXPECT_EQ(CleanTitle(c.text, kUtf8), c.in_utf8);
  EXPECT_EQ(GbkToUtf8(CleanTitle(Utf8ToGbk(c.text), kGbk)), c.in_gbk);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, CleanTitleTest,
    testing::Values(CleanCase{"PaddedWithLineBreaks", "\n        IP地址查询\n        ",
                              "IP地址查询", "IP地址查询"},
                    CleanCase{"CrCrLfAndTabsInside", "a\r\r\n\tb \f c", "a b c", "a b c"},
                    CleanCase{"References", "&quot;IP&quot; &#39;x&#x27; &lt;b&gt; &amp;",
                              "\"IP\" 'x' <b> &", "\"IP\" 'x' <b> &"},
                    CleanCase{"ChineseFromAReference", "&#x897F;&#26124;", "西昌", "西昌"},
                    // What GBK cannot hold stays its reference there, and only there.
                    CleanCase{"EmojiFromAReference", "a&#x1F600;", "a\U0001F600", "a&#x1F600;"},
                    CleanCase{"NoBreakSpaceIsNoBlank", " a&nbsp;b ", "a\u00A0b", "a&nbsp;b"},
                    // A line break or blank written as a reference is one all the same.
                    CleanCase{"BlanksFromReferences", "&#32;a&#10;&#13;&#9;b&#x20;", "a b", "a b"},
                    CleanCase{"DecodedOnce", "&amp;lt;", "&lt;", "&lt;"},
                    CleanCase{"UnknownReferenceStays", "&e; &foo;", "&e; &foo;", "&e; &foo;"},
                    CleanCase{"IdeographicSpaceStays", "西昌\u3000新闻", "西昌\u3000新闻",
                              "西昌\u3000新闻"},
                    CleanCase{"OnlyBlanks", " \r\n\t ", "", ""}, CleanCase{"Empty", "", "", ""}),
    CaseName);

class CleanUrlTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanUrlTest, DecodesAndKeepsBlanks) {
  const CleanCase& c = GetParam();
  EXPECT_EQ(CleanUrl(c.text, kUtf8), c.in_utf8);
  EXPECT_EQ(GbkToUtf8(CleanUrl(Utf8ToGbk(c.text), kGbk)), c.in_gbk);
}

INSTANTIATE_TEST_SUITE_P(Urls, CleanUrlTest,
                         testing::Values(CleanCase{"QueryAmpersands",
                                                   "https://h/s?id=1&amp;wfr=spider&amp;for=pc",
                                                   "https://h/s?id=1&wfr=spider&for=pc",
                                                   "https://h/s?id=1&wfr=spider&for=pc"},
                                         CleanCase{"BareAmpersandStays", "http://h/?a=1&b=2",
                                                   "http://h/?a=1&b=2", "http://h/?a=1&b=2"},
                                         CleanCase{"BlanksStay", " http://h/a b\n",
                                                   " http://h/a b\n", " http://h/a b\n"},
                                         CleanCase{"EmojiFromAReference", "http://h/&#x1F600;",
                                                   "http://h/\U0001F600", "http://h/&#x1F600;"}),
                         CaseName);

struct HeadingCase {
  std::string name;
  std::string url;  // GBK
  bool heading;
};

TEST(IsScriptStringHeadingTest, OnlyATrueBackslashAtTheEnd) {
  const HeadingCase cases[] = {
      {"BackslashAtTheEnd", "http://www.baidu.com/baidu.php?url=0a\\", true},
      {"TwoBackslashes", "http://e/\\\\", true},
      {"AfterAChineseCharacter", "http://e/\xD6\xD0\\", true},  // 中 then a backslash
      {"BackslashInside", "http://e/a\\b", false},
      {"TrailByteOfACharacter", "http://e/\x95\x5C", false},  // 昞
      {"Empty", "", false},
  };
  for (const HeadingCase& c : cases) {
    EXPECT_EQ(IsScriptStringHeading(ByteText(c.url)), c.heading) << c.name;
  }
}

struct LeaveOutCase {
  std::string name;
  RowsLeftOut left_out;
  std::vector<int32_t> kept_ranks;
};

void PrintTo(const LeaveOutCase& c, std::ostream* os) { *os << c.name; }

// A result, an advertisement, a script-string heading, and an advertisement
// copied into a script string, ranked 1 to 4.
std::vector<DetailedRow> MixedRows() {
  const char* urls[] = {"http://e/link?url=a", "http://e/baidu.php?url=b", "http://x/landing\\",
                        "http://e/baidu.php?url=c\\"};
  std::vector<DetailedRow> rows(4);
  for (int32_t i = 0; i < 4; ++i) {
    rows[i].url = ByteText(urls[i]);
    rows[i].rank = i + 1;
    rows[i].advertisement = i == 1 || i == 3;
  }
  return rows;
}

class LeaveOutRowsTest : public testing::TestWithParam<LeaveOutCase> {};

TEST_P(LeaveOutRowsTest, KeepsTheRestInPageOrderWithTheirRanks) {
  std::vector<DetailedRow> rows = MixedRows();
  LeaveOutRows(rows, GetParam().left_out);
  std::vector<int32_t> ranks;
  for (const DetailedRow& row : rows) ranks.push_back(row.rank);
  EXPECT_EQ(ranks, GetParam().kept_ranks);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, LeaveOutRowsTest,
    testing::Values(LeaveOutCase{"Nothing", {}, {1, 2, 3, 4}},
                    LeaveOutCase{"Advertisements", {.advertisements = true}, {1, 3}},
                    LeaveOutCase{"ScriptStringHeadings", {.script_string_headings = true}, {1, 2}},
                    LeaveOutCase{"Both", {true, true}, {1}}),
    [](const testing::TestParamInfo<LeaveOutCase>& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
