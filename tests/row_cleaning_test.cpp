/*
 * Checks how result rows are cleaned before they are written. Small tables cover the text rules
 * for titles and URLs in both output encodings, the detection of headings that come from script
 * strings, and the removal of unwanted rows. The last suite runs saved result pages through the
 * whole path: ScanSavedPage collects the rows, LeaveOutRows drops some, FormatRows writes TSV, and
 * ReadTsvRows parses that back for comparison with the page's own text.
 */
#include "cli/output/row_cleaning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/search_command.h"
#include "search/code_page.h"
#include "tests/whole_file.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;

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

// Becomes the last part of the test's name, so each case name must be unique within its suite and
// hold only ASCII letters and digits.
std::string CaseName(const testing::TestParamInfo<CleanCase>& info) { return info.param.name; }

class CleanTitleTest : public testing::TestWithParam<CleanCase> {};

// The GBK half converts the input to GBK, cleans those bytes and converts the result back, so
// expectations can be written as readable UTF-8.
TEST_P(CleanTitleTest, DecodesThenJoinsBlanks) {
  const CleanCase& c = GetParam();
  EXPECT_EQ(CleanTitle(c.text, kUtf8), c.in_utf8);
  EXPECT_EQ(GbkToUtf8(CleanTitle(Utf8ToGbk(c.text), kGbk)), c.in_gbk);
}

// References are decoded in a single pass, so &amp;lt; ends as &lt; and not as <. Decoding comes
// before blanks are joined and controls dropped: &#10; counts as a line break, and the escape from
// &#27; vanishes just like a raw one. The literal in ControlsGo is split before b because \x08b
// would be read as one longer hex escape.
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
                    // A control between blanks leaves one space, not two.
                    CleanCase{"ControlsGo",
                              "a \x1B]0;t\x07 &#27;[2J\x08"
                              "b",
                              "a ]0;t [2Jb", "a ]0;t [2Jb"},
                    CleanCase{"OnlyBlanks", " \r\n\t ", "", ""}, CleanCase{"Empty", "", "", ""}),
    CaseName);

class CleanUrlTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanUrlTest, DecodesAndKeepsBlanks) {
  const CleanCase& c = GetParam();
  EXPECT_EQ(CleanUrl(c.text, kUtf8), c.in_utf8);
  EXPECT_EQ(GbkToUtf8(CleanUrl(Utf8ToGbk(c.text), kGbk)), c.in_gbk);
}

// Unlike in a title, the leading space and the inner tab survive, and only the line break goes.
// Controls are removed whether raw or written as a reference, \x7F included.
INSTANTIATE_TEST_SUITE_P(
    Urls, CleanUrlTest,
    testing::Values(
        CleanCase{"QueryAmpersands", "https://h/s?id=1&amp;wfr=spider&amp;for=pc",
                  "https://h/s?id=1&wfr=spider&for=pc", "https://h/s?id=1&wfr=spider&for=pc"},
        CleanCase{"BareAmpersandStays", "http://h/?a=1&b=2", "http://h/?a=1&b=2",
                  "http://h/?a=1&b=2"},
        CleanCase{"BlanksStayLineBreaksGo", " http://h/a\tb\n", " http://h/a\tb", " http://h/a\tb"},
        CleanCase{"ControlsGo", "http://h/\x1B[2J&#27;\x7F", "http://h/[2J", "http://h/[2J"},
        CleanCase{"EmojiFromAReference", "http://h/&#x1F600;", "http://h/\U0001F600",
                  "http://h/&#x1F600;"}),
    CaseName);

struct HeadingCase {
  std::string name;
  std::string url;  // GBK
  bool heading;
};

// In GBK the second byte of a character can be 0x5C, the same value as a backslash. The bytes 95
// 5C are one character and give false, while D6 D0 5C is a character followed by a real backslash
// and gives true. Looking at the last byte alone cannot tell these apart.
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
    // All cases share one test, so the streamed name is what tells which one failed.
    EXPECT_EQ(IsScriptStringHeading(ByteText(c.url)), c.heading) << c.name;
  }
}

struct LeaveOutCase {
  std::string name;
  RowsLeftOut left_out;
  // Ranks expected to remain, in row order; they keep their original numbers, so gaps are normal.
  std::vector<int32_t> kept_ranks;
};

void PrintTo(const LeaveOutCase& c, std::ostream* os) { *os << c.name; }

// A result, an advertisement, a script-string heading, and an advertisement
// copied into a script string, ranked 1 to 4.
std::vector<DetailedRow> MixedRows() {
  // A trailing backslash marks the third and fourth URLs as script-string headings.
  const char* urls[] = {"http://e/link?url=a", "http://e/baidu.php?url=b", "http://x/landing\\",
                        "http://e/baidu.php?url=c\\"};
  std::vector<DetailedRow> rows(4);
  for (int32_t i = 0; i < 4; ++i) {
    rows[i].url = ByteText(urls[i]);
    rows[i].rank = i + 1;
    // The flag is set by position here, not worked out from the URL. Index 3 gets both the flag
    // and the trailing backslash, so either choice alone must remove it.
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

// Rank 4 fits both choices: leaving out advertisements keeps 1 and 3, leaving out headings keeps 1
// and 2, and both together keep only 1.
INSTANTIATE_TEST_SUITE_P(
    Choices, LeaveOutRowsTest,
    testing::Values(LeaveOutCase{"Nothing", {}, {1, 2, 3, 4}},
                    LeaveOutCase{"Advertisements", {.advertisements = true}, {1, 3}},
                    LeaveOutCase{"ScriptStringHeadings", {.script_string_headings = true}, {1, 2}},
                    LeaveOutCase{"Both", {true, true}, {1}}),
    [](const testing::TestParamInfo<LeaveOutCase>& info) { return info.param.name; });

// One of a real page's rows as --clean writes it, where that differs from
// the page's text; nullopt where it stays as on the page.
struct CleanedRow {
  // The defaults on the members let CleanedRow{rank} stand for a row whose title and URL are both
  // unchanged.
  int32_t rank = 1;
  std::optional<std::string> title = {};
  std::optional<std::string> url = {};
};

struct SavedPageCase {
  std::string name;
  // Path relative to the JICHUAN_SERP_FIXTURES directory.
  std::string file;
  std::vector<int32_t> kept_ranks;
  // Lists only the rows that cleaning alters; any other kept row must match the page's text
  // exactly.
  std::vector<CleanedRow> changed;
  std::vector<int32_t> advertisement_ranks;
};

void PrintTo(const SavedPageCase& c, std::ostream* os) { *os << c.name; }

// A row as written: title, url and ad, UTF-8.
struct WrittenRow {
  std::string title;
  std::string url;
  // The word "true" or "false" as it stands in the output, or empty if the cell was empty.
  std::string ad;
};

// The rows of `text`, TSV lines "title<TAB>url<TAB>page<TAB>rank<TAB>ad", by rank.
std::map<int32_t, WrittenRow> ReadTsvRows(const std::string& text) {
  std::map<int32_t, WrittenRow> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    // std::getline yields no last empty cell, so "t<TAB>u<TAB>1<TAB>2<TAB>" gives four fields and
    // the missing one is added here.
    if (fields.size() == 4) fields.emplace_back();  // the line ended in a tab
    EXPECT_EQ(fields.size(), 5u) << line;
    // EXPECT_EQ records the failure but does not stop, so the line must be skipped before
    // fields[4] is read. An extra tab inside a cell would also end up here.
    if (fields.size() != 5) continue;
    // A repeated rank overwrites the earlier row, and a rank that is not a number makes std::stoi
    // throw, which fails the test.
    rows[std::stoi(fields[3])] = {fields[0], fields[1], fields[4]};
  }
  return rows;
}

class SavedPageCleaningTest : public testing::TestWithParam<SavedPageCase> {};

TEST_P(SavedPageCleaningTest, RealPagesGiveTextRows) {
  const SavedPageCase& c = GetParam();
  const fs::path path = fs::path(JICHUAN_SERP_FIXTURES) / c.file;
  // Without the saved page the test is skipped, not failed.
  if (!fs::is_regular_file(path)) GTEST_SKIP() << "no real result page at " << path;
  std::vector<DetailedRow> rows;
  // The callback appends each batch it is handed, so the rows add up in page order however they
  // are split.
  ScanSavedPage(ByteText(test_support::ReadWholeFile(path)),
                [&rows](std::vector<DetailedRow>& batch) {
                  std::move(batch.begin(), batch.end(), std::back_inserter(rows));
                });
  // Copied before LeaveOutRows changes the vector, because the comparison below needs the page's
  // full, unfiltered rows.
  std::vector<DetailedRow> as_on_the_page = rows;
  // Advertisements stay in, since the ad column is checked as well.
  LeaveOutRows(rows, {.script_string_headings = true});
  // These two choices give the five columns that ReadTsvRows expects.
  const RowColumns columns{.page_and_rank = true, .ad = true};

  // The same expected texts serve both encodings. A row with a reference to a character GBK lacks
  // would need an expectation for each.
  for (OutputEncoding encoding : {kUtf8, kGbk}) {
    SCOPED_TRACE(encoding == kGbk ? "gbk" : "utf-8");
    std::string written = FormatRows(rows, columns, OutputFormat::kTsv, encoding,
                                     CsvFields::kSpreadsheetSafe, RowTexts::kCleaned);
    if (encoding == kGbk) written = GbkToUtf8(written);
    const std::map<int32_t, WrittenRow> cleaned = ReadTsvRows(written);
    std::vector<int32_t> kept_ranks;
    // The map iterates by ascending rank, so kept_ranks in the table must be in ascending order
    // too.
    for (const auto& [rank, row] : cleaned) kept_ranks.push_back(rank);
    EXPECT_EQ(kept_ranks, c.kept_ranks);

    std::map<int32_t, CleanedRow> changed;
    for (const CleanedRow& row : c.changed) changed[row.rank] = row;
    for (const auto& [rank, row] : cleaned) {
      SCOPED_TRACE(rank);
      // Relies on the page's rows being ranked 1, 2, 3 and so on without gaps, so rank 13 is at
      // index 12.
      const DetailedRow& page_row = as_on_the_page[rank - 1];
      const CleanedRow expected = changed.contains(rank) ? changed[rank] : CleanedRow{rank};
      // The scanned text is GBK, so it is converted before being compared with the UTF-8 output.
      EXPECT_EQ(row.title, expected.title.value_or(GbkToUtf8(page_row.title.View())));
      EXPECT_EQ(row.url, expected.url.value_or(GbkToUtf8(page_row.url.View())));
      const bool advertisement = std::ranges::count(c.advertisement_ranks, rank) > 0;
      EXPECT_EQ(row.ad, advertisement ? "true" : "false");
    }
  }
}

// An empty {} in a changed row means that this field stays as on the page: the first page alters
// only titles, the third only URLs. The second has no changed rows, so it checks that cleaning
// leaves all 13 kept rows alone, with ranks 1, 4 and 7 written as advertisements.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SavedPageCleaningTest,
    testing::Values(
        SavedPageCase{"Page2018",
                      "baidu-2018-http-ip.html",
                      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                      {{1, "IP地址查询", {}},
                       {4, "IP_百度百科", {}},
                       {6, "怎么查看自己电脑的IP地址？_百度经验", {}}},
                      {}},
        // Rank 14 is an advertisement's heading copied inside a script string.
        SavedPageCase{"Page2022",
                      "baidu-2022-ip-tts-title.html",
                      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
                      {},
                      {1, 4, 7}},
        SavedPageCase{
            "Page2025",
            "baidu-2025-news-xichang.html",
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
            {{2, {}, "https://baijiahao.baidu.com/s?id=1850473765617990220&wfr=spider&for=pc"},
             {3, {}, "https://baijiahao.baidu.com/s?id=1850440771203766675&wfr=spider&for=pc"},
             {5, {}, "https://baijiahao.baidu.com/s?id=1850285344009270316&wfr=spider&for=pc"},
             {7, {}, "https://baijiahao.baidu.com/s?id=1850490472549723468&wfr=spider&for=pc"},
             {9, {}, "https://baijiahao.baidu.com/s?id=1849986971922927298&wfr=spider&for=pc"},
             {10, {}, "https://baijiahao.baidu.com/s?id=1850470491139264176&wfr=spider&for=pc"}},
            {}}),
    [](const testing::TestParamInfo<SavedPageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
