/*
 * Checks the fast page scan against expected rows and against the step-by-step scan in
 * jichuan::reference. FastScan and ReferenceScan each feed a page to one of them and collect the
 * rows in a RecordedRows, so results compare as plain vectors. The table of small pages is run
 * through both scans, which ties the reference itself to known answers. Saved result pages and
 * random pages have no written answers, so there the two scans are only compared with each other.
 * Separate tests cover single blocks and the memory bound that ends a scan.
 */
#include "search/page_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "search/failure.h"
#include "tests/page_scan_reference.h"
#include "tests/whole_file.h"

namespace jichuan {
namespace {

using test_support::ReadWholeFile;
using Row = std::pair<std::string, std::string>;  // title, URL
using Rows = std::vector<Row>;

// Keeps each row as byte strings in the order appended, repeated rows included, so a test sees
// order and duplicates as the scan gave them.
class RecordedRows : public ResultRows {
 public:
  void AppendRow(const ByteText& title, const ByteText& url) override {
    rows.emplace_back(title.Bytes(), url.Bytes());
  }
  Rows rows;
};

Rows FastScan(const std::string& page) {
  RecordedRows recorded;
  // No bound is passed, so the default one applies; the RowMemoryBound tests give their own.
  ScanGbkPage(ByteText(page), recorded);
  return recorded.rows;
}

Rows ReferenceScan(const std::string& page) {
  RecordedRows recorded;
  reference::ScanGbkPage(ByteText(page), recorded);
  return recorded.rows;
}

// A string literal that may hold zero bytes.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N counts the literal's closing zero, which is left off. Giving the length keeps the zeros
  // inside, where a plain conversion from a literal would stop at the first one.
  return std::string(literal, N - 1);
}

struct ScanCase {
  const char* name;
  std::string page;
  Rows rows;
};

class ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, GivesTheRowsOfEachBlock) { EXPECT_EQ(FastScan(GetParam().page), GetParam().rows); }

// The table is the reference transcription's too: a slip in either shows here.
TEST_P(ScanTest, ReferenceAgrees) { EXPECT_EQ(ReferenceScan(GetParam().page), GetParam().rows); }

// Bytes from 0x81 to 0xFE lead a two-byte GBK character and take the next byte with them, whatever
// it is. In the last case the first \x81 takes the blank of " href", so that href is passed over.
// The second href counts, and in its value \x81 takes the quote after it, so the value runs on to
// the quote after "b". In UnclosedBlocksAreEmptyRows the last two starts have no "</h3>" after
// them, and each still gives a row, with both texts empty.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ScanTest,
    testing::Values(
        ScanCase{"EmptyPage", "", {}}, ScanCase{"NoBlock", "<html><h2 class=x>a</h2></html>", {}},
        ScanCase{"OneResult",
                 "<p>x</p><h3 class=\"t\"><a href=\"http://a/1\" target=\"_blank\">Title "
                 "<em>one</em></a></h3><p>y</p>",
                 {{"Title one", "http://a/1"}}},
        ScanCase{"GbkTitle",
                 "<h3 class=\"t\"><a href=\"u\">\xD6\xD0\xCE\xC4</a></h3>",
                 {{"\xD6\xD0\xCE\xC4", "u"}}},
        ScanCase{"RowsInPageOrderNeverMerged",
                 "<h3 ><a href=\"u\">T</a></h3><h3 ><a href=\"v\">S</a></h3>"
                 "<h3 ><a href=\"u\">T</a></h3>",
                 {{"T", "u"}, {"S", "v"}, {"T", "u"}}},
        ScanCase{"UnclosedBlocksAreEmptyRows",
                 "<h3 a</h3><h3 b<h3 c",
                 {{"<h3 a", "<h3 a"}, {"", ""}, {"", ""}}},
        ScanCase{"NestedBlocksOverlap",
                 "<h3 x><h3 y>in</h3>",
                 {{"in", "<h3 x><h3 y>in"}, {"in", "<h3 y>in"}}},
        ScanCase{"NestedBlocksStripTheirShare",
                 "<h3 a><b>x</b><h3 c>y<i>z</i></h3>",
                 {{"xyz", "<h3 a><b>x</b><h3 c>y<i>z</i>"}, {"yz", "<h3 c>y<i>z</i>"}}},
        ScanCase{"NestedBlocksShareOneLink",
                 "<h3 <h3 > href=\"u\">x</h3>",
                 {{" href=\"u\">x", "u"}, {" href=\"u\">x", "u"}}},
        ScanCase{"InnerStartOnATrailByteStaysInTheOuterTitle",
                 "<h3 a>\x81<h3 b>c</h3>",
                 {{"\x81<h3 b>c", "<h3 a>\x81<h3 b>c"}, {"c", "<h3 b>c"}}},
        ScanCase{"ZeroByteBetweenNestedStarts",
                 Bytes("<h3 a>\0<h3 b>c</h3>"),
                 {{Bytes("\0<h3 b>c"), Bytes("<h3 a>\0<h3 b>c")}, {"c", "<h3 b>c"}}},
        ScanCase{"NotBlockStarts", "</h3><H3 class=a>x</h3><h3>y</h3><h3\t>z</h3>", {}},
        ScanCase{"NoHrefGivesTheWholeBlock",
                 "<h3 class=\"t\"><b>x</b></h3>",
                 {{"x", "<h3 class=\"t\"><b>x</b>"}}},
        ScanCase{"SingleQuotedHrefTakesTheNextDoubleQuotedValue",
                 "<h3 ><a href='u1' class=\"c\">T</a></h3>",
                 {{"T", "c"}}},
        ScanCase{"NoQuoteAfterHref", "<h3 \"><a href=u1>T</a></h3>", {{"T", "href=u1>T</a>"}}},
        ScanCase{"OneQuoteAfterHref", "<h3 ><a href=\"u1>T</a></h3>", {{"T", "u1>T</a>"}}},
        ScanCase{"HrefPrefixAndHrefInTitleCount",
                 "<h3 ><a hreflang=\"zh\" href=\"u\">x</a></h3><h3 >see href=\"w\"</h3>",
                 {{"x", "zh"}, {"see href=\"w\"", "w"}}},
        ScanCase{"ReferencesStayUndecoded",
                 "<h3 ><a href=\"s?a=1&amp;b=2\">&lt;x&gt; &amp;</a></h3>",
                 {{"&lt;x&gt; &amp;", "s?a=1&amp;b=2"}}},
        ScanCase{
            "BlanksStay", "<h3 >\r\n <a href=\"u\"> a\tb </a>\n</h3>", {{"\r\n  a\tb \n", "u"}}},
        ScanCase{"TagsOnlyGiveAnEmptyTitle", "<h3 ><a href=\"u\"><b></b></a></h3>", {{"", "u"}}},
        ScanCase{"GreaterThanBeforeTheFirstLessThanIsCutPast",
                 "<h3 >b > c <d>e</h3>",
                 {{"b > c e", "<h3 >b > c <d>e"}}},
        ScanCase{"LessThanWithoutGreaterThanAfterItStays",
                 "<h3 >x > y <z</h3>",
                 {{"x > y <z", "<h3 >x > y <z"}}},
        ScanCase{"ZeroByteHidesTheRestOfTheBlock",
                 Bytes("<h3 ><b>x</b>\0<i>y</i> href=\"u\"</h3>"),
                 {{Bytes("x\0<i>y</i> href=\"u\""), Bytes("<h3 ><b>x</b>\0<i>y</i> href=\"u\"")}}},
        ScanCase{"ZeroBytesDoNotStopTheBlockSearch",
                 Bytes("\0<h3 \0</h3>\0<h3 ><a href=\"u\">t</a></h3>"),
                 {{Bytes("<h3 \0"), Bytes("<h3 \0")}, {"t", "u"}}},
        ScanCase{"LessThanAfterALoneLeadByteIsATrailByte",
                 "<h3 >\x81<b>x</b></h3>",
                 {{"\x81<b>x", "<h3 >\x81<b>x</b>"}}},
        ScanCase{"TrailContextJoinsAcrossACut",
                 "<h3 >\x81\x81<b>\x81<i></h3>",
                 {{"\x81\x81\x81<i>", "<h3 >\x81\x81<b>\x81<i>"}}},
        ScanCase{"HrefAndQuotesOnTrailBytesAreSkipped",
                 "<h3 >\x81 href=\"a\" href=\"\x81\"b\"</h3>",
                 {{"\x81 href=\"a\" href=\"\x81\"b\"", "\x81\"b"}}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(ParseResultBlock, EmptyBlockGivesOneEmptyRow) {
  RecordedRows recorded;
  // Even a block with nothing in it counts as a row, as an unclosed "<h3 " in a page does.
  EXPECT_TRUE(ParseResultBlock("", recorded));
  EXPECT_EQ(recorded.rows, (Rows{{"", ""}}));
}

TEST(ParseResultBlock, BlockStartingWithAZeroByteIsKeptWhole) {
  RecordedRows recorded;
  // The text search ends at a zero byte, so neither the tag nor the href behind it is found. With
  // nothing to cut, title and URL are both the whole block.
  const std::string block = Bytes("\0<b> href=\"u\"");
  ParseResultBlock(block, recorded);
  EXPECT_EQ(recorded.rows, (Rows{{block, block}}));
}

// --- The row memory bound ---

// Three blocks of ten bytes without tags: each row holds 20 bytes of text.
const std::string kThreeRows = "<h3 aaaaaa</h3><h3 bbbbbb</h3><h3 cccccc</h3>";
// A block such as "<h3 aaaaaa" has neither a complete tag nor an href, so its 10 bytes are kept as
// title and again as URL. That makes 20 bytes on top of the fixed cost of a row.
constexpr int64_t kThreeRowsCost = 3 * (kRowFixedCost + 20);

TEST(RowMemoryBound, RowsUpToTheBoundAreAppended) {
  RecordedRows recorded;
  // The bound is inclusive: rows that cost exactly as much as it allows all fit.
  ScanGbkPage(ByteText(kThreeRows), recorded, kThreeRowsCost);
  EXPECT_EQ(recorded.rows.size(), 3u);
}

TEST(RowMemoryBound, PassingItEndsTheScanAndKeepsTheRowsBefore) {
  RecordedRows recorded;
  // One byte less leaves room for two rows only. The third is refused before it is appended, and
  // the two already handed over stay with the receiver.
  EXPECT_THROW(ScanGbkPage(ByteText(kThreeRows), recorded, kThreeRowsCost - 1), OutOfMemoryFailure);
  EXPECT_EQ(recorded.rows, (Rows{{"<h3 aaaaaa", "<h3 aaaaaa"}, {"<h3 bbbbbb", "<h3 bbbbbb"}}));
}

// --- The fast scan against the literal one ---

TEST(Differential, RealResultPages) {
  // The folder is a macro set by the build. Without the folder the test is skipped, not failed, so
  // the suite also runs where no pages are kept.
  const std::filesystem::path folder = JICHUAN_SERP_FIXTURES;
  if (!std::filesystem::is_directory(folder)) {
    GTEST_SKIP() << "no saved result pages in " << folder;
  }
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".html") continue;
    SCOPED_TRACE(entry.path().filename().string());
    // The saved pages are UTF-8, while the scan works on ANSI bytes, so they are converted first.
    // Both scans then get the same converted bytes.
    const ByteText page = ConvertUtf8ToAnsi(ByteText(ReadWholeFile(entry.path())));
    const Rows rows = FastScan(page.Bytes());
    // Two empty results would be equal too, so a page in which neither scan finds a block must
    // fail here.
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(rows, ReferenceScan(page.Bytes()));
    ++pages;
  }
  // A folder without any .html file would otherwise pass with nothing compared.
  if (pages == 0) GTEST_SKIP() << "no saved result pages in " << folder;
}

// Pages made of the pieces the scan reacts to, in random order.
std::string RandomPage(std::mt19937& random) {
  // The quote, "<" and ">" are listed twice to be drawn twice as often, since the cuts depend on
  // how they pair up. Broken pieces such as "h3" and " href" make near misses as well as whole
  // tags.
  static const std::vector<std::string> pieces = {"<h3 ",
                                                  "</h3>",
                                                  " href",
                                                  "\"",
                                                  "\"",
                                                  "<",
                                                  "<",
                                                  ">",
                                                  ">",
                                                  std::string(1, '\0'),
                                                  "\xD6\xD0\xCE\xC4",  // two GBK characters
                                                  "a",
                                                  " ",
                                                  "=",
                                                  "h3",
                                                  "<b>",
                                                  "</a>",
                                                  "href=\"u\""};
  // Both ends of the range can be drawn. With 18 pieces the numbers are 0 to 18, and 18, one past
  // the last piece, stands for a lone lead byte.
  std::uniform_int_distribution<size_t> piece(0, pieces.size());  // last: a lead byte
  std::uniform_int_distribution<int> lead(0x81, 0xFE);
  // A length of 0 gives the empty page, which is a case of its own.
  std::uniform_int_distribution<int> length(0, 60);
  std::string page;
  for (int n = length(random); n > 0; --n) {
    const size_t which = piece(random);
    // A lone lead byte takes the first byte of whatever piece follows, so the "<" of a tag or a
    // quote can turn into half of a character.
    page += which < pieces.size() ? pieces[which] : std::string(1, static_cast<char>(lead(random)));
  }
  return page;
}

TEST(Differential, RandomPages) {
  // The fixed seed gives the same pages in each run with the same standard library, so the page
  // number in a failure message can be found again.
  std::mt19937 random(20261215);
  for (int i = 0; i < 5000; ++i) {
    const std::string page = RandomPage(random);
    const Rows fast = FastScan(page);
    // ASSERT ends the test at the first page that differs, so one mistake does not print thousands
    // of pages. PrintToString writes zero and non-ASCII bytes as escapes, so the page can be
    // copied into the table above.
    ASSERT_EQ(fast, ReferenceScan(page)) << "page " << i << ": " << testing::PrintToString(page);
  }
}

}  // namespace
}  // namespace jichuan
