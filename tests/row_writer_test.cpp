/*
 * Pins the exact text that result rows become in TSV, CSV, a JSON array and JSON Lines, in UTF-8
 * or GBK, and how an interrupted output is picked up again. The format tables compare FormatRows
 * with literal strings; the stream and resume tests then take FormatRows as their reference, so
 * they prove agreement, not the format itself. A stream is Opening, then Rows for each page, then
 * Closing, and a resumed writer also needs the prior state that ContinueOutput reads from the
 * earlier text. Fixture rows hold GBK bytes, while the expected text is in the output's encoding.
 */
#include "cli/output/row_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/output/output_continuation.h"

namespace jichuan {
namespace {

using namespace std::string_literals;

// GBK bytes of the texts used below.
const std::string kZhongWen = "\xD6\xD0\xCE\xC4";  // 中文
// A writer that escaped GBK byte by byte would double the 0x5C and break the character. Lead and
// trail bytes have to be stepped over as a pair.
const std::string kBing = "\x95\x5C";              // 昞: its trail byte is a backslash
const std::string kReplacement = "\xEF\xBF\xBD";   // U+FFFD in UTF-8

// The name becomes part of the gtest test name, so within one instantiation it must be unique and
// made of letters, digits or underscores.
struct WriterCase {
  std::string name;
  std::vector<ResultRow> rows;
  OutputFormat format;
  OutputEncoding encoding;
  std::string expected;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

// The strings are GBK bytes. Text with a zero byte needs the s suffix at the call: a plain "a\0b"
// literal would convert to std::string as "a" alone.
ResultRow Row(std::string title, std::string url) {
  return {ByteText(std::move(title)), ByteText(std::move(url))};
}

class RowWriterTest : public testing::TestWithParam<WriterCase> {};

TEST_P(RowWriterTest, WritesTheRowsExactly) {
  const WriterCase& c = GetParam();
  EXPECT_EQ(FormatRows(c.rows, c.format, c.encoding), c.expected);
}

std::string CaseName(const testing::TestParamInfo<WriterCase>& info) { return info.param.name; }

constexpr auto kTsv = OutputFormat::kTsv;
constexpr auto kCsv = OutputFormat::kCsv;
constexpr auto kJson = OutputFormat::kJson;
constexpr auto kJsonLines = OutputFormat::kJsonLines;
constexpr auto kUtf8 = OutputEncoding::kUtf8;
constexpr auto kGbk = OutputEncoding::kGbk;

// TSV has no header, so no rows give no text, and an empty row is still its tab and line feed.
// Tab, LF, CR, zero and backslash become two-character escapes. In TrailBackslashStaysInGbk the
// title is 95 5C 5C: the first 5C belongs to the character and only the second is doubled, giving
// 95 5C 5C 5C. The literal "a\xFF" "b" is in two parts because a hex escape would otherwise take
// the b as a further digit.
INSTANTIATE_TEST_SUITE_P(
    Tsv, RowWriterTest,
    testing::Values(
        WriterCase{"Empty", {}, kTsv, kUtf8, ""},
        WriterCase{"RowsInOrder",
                   {Row("a", "http://a/"), Row("a", "http://a/"), Row("", "")},
                   kTsv,
                   kUtf8,
                   "a\thttp://a/\na\thttp://a/\n\t\n"},
        WriterCase{"ChineseToUtf8", {Row(kZhongWen, "u")}, kTsv, kUtf8, "中文\tu\n"},
        WriterCase{"ChineseAsHeld", {Row(kZhongWen, "u")}, kTsv, kGbk, kZhongWen + "\tu\n"},
        WriterCase{"ControlBytesEscaped",
                   {Row("a\tb\nc\rd\\e\0f"s, "x\ty")},
                   kTsv,
                   kUtf8,
                   "a\\tb\\nc\\rd\\\\e\\0f\tx\\ty\n"},
        WriterCase{"ZeroByteEscapedInGbk", {Row("a\0b"s, "")}, kTsv, kGbk, "a\\0b\t\n"},
        WriterCase{
            "TrailBackslashStaysInGbk", {Row(kBing + "\\", "")}, kTsv, kGbk, kBing + "\\\\\t\n"},
        WriterCase{"TrailBackslashIsNoEscapeInUtf8", {Row(kBing, "")}, kTsv, kUtf8, "昞\t\n"},
        // A lone lead byte does not shield the tab after it.
        WriterCase{"LoneLeadBeforeTab", {Row("\xD6\t", "")}, kTsv, kGbk, "\xD6\\t\t\n"},
        WriterCase{"InvalidGbkBecomesReplacement",
                   {Row("a\xFF"
                        "b",
                        "\xD6")},
                   kTsv,
                   kUtf8,
                   "a" + kReplacement + "b\t" + kReplacement + "\n"},
        WriterCase{"InvalidGbkAsHeld", {Row("a\xFF", "\xD6")}, kTsv, kGbk, "a\xFF\t\xD6\n"}),
    CaseName);

// The header comes even without rows, and records end in CR LF. A comma, a quote, CR or LF makes a
// field quoted, with inner quotes doubled; a tab or backslash does not call for quotes and is not
// escaped. In GBK the invalid byte FF passes through as held, while UTF-8 output replaces it.
INSTANTIATE_TEST_SUITE_P(
    Csv, RowWriterTest,
    testing::Values(
        WriterCase{"HeaderOnly", {}, kCsv, kUtf8, "title,url\r\n"},
        WriterCase{"PlainFieldsUnquoted",
                   {Row("a b", "http://h/?x=1&y=2")},
                   kCsv,
                   kUtf8,
                   "title,url\r\na b,http://h/?x=1&y=2\r\n"},
        WriterCase{"CommaQuoted", {Row("a,b", "u")}, kCsv, kUtf8, "title,url\r\n\"a,b\",u\r\n"},
        WriterCase{"QuoteDoubled",
                   {Row("say \"hi\"", "u")},
                   kCsv,
                   kUtf8,
                   "title,url\r\n\"say \"\"hi\"\"\",u\r\n"},
        WriterCase{"LineBreaksQuoted",
                   {Row("a\nb", "c\rd")},
                   kCsv,
                   kUtf8,
                   "title,url\r\n\"a\nb\",\"c\rd\"\r\n"},
        WriterCase{"TabAndBackslashAsTheyAre",
                   {Row("a\tb\\c", "")},
                   kCsv,
                   kUtf8,
                   "title,url\r\na\tb\\c,\r\n"},
        WriterCase{"ChineseToUtf8", {Row(kZhongWen, "u")}, kCsv, kUtf8, "title,url\r\n中文,u\r\n"},
        WriterCase{"GbkAsHeld",
                   {Row(kZhongWen + ",\xFF", "u")},
                   kCsv,
                   kGbk,
                   "title,url\r\n\"" + kZhongWen + ",\xFF\",u\r\n"},
        WriterCase{"InvalidGbkBecomesReplacement",
                   {Row("\xFF", "u")},
                   kCsv,
                   kUtf8,
                   "title,url\r\n" + kReplacement + ",u\r\n"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Json, RowWriterTest,
    testing::Values(
        WriterCase{"EmptyArray", {}, kJson, kUtf8, "[]\n"},
        WriterCase{"TwoRows",
                   {Row("a", "http://a/"), Row(kZhongWen, "http://b/?x=1&amp;y=2")},
                   kJson,
                   kUtf8,
                   "[\n  {\"title\": \"a\", \"url\": \"http://a/\"},\n"
                   "  {\"title\": \"中文\", \"url\": \"http://b/?x=1&amp;y=2\"}\n]\n"},
        WriterCase{"Escapes",
                   {Row("\"q\" \\ /\t\n\r\b\f\x01\x1F\x7F\0"s, "")},
                   kJson,
                   kUtf8,
                   "[\n  {\"title\": \"\\\"q\\\" \\\\ /\\t\\n\\r\\u0008\\u000c\\u0001\\u001f\\u007f"
                   "\\u0000\", \"url\": \"\"}\n]\n"},
        WriterCase{"AlwaysUtf8EvenWhenGbkAsked",
                   {Row(kZhongWen + "\xFF", kBing)},
                   kJson,
                   kGbk,
                   "[\n  {\"title\": \"中文" + kReplacement + "\", \"url\": \"昞\"}\n]\n"}),
    CaseName);

// Each object is a complete line without brackets or commas around it, so no rows give no text. As
// with the JSON array, asking for GBK changes nothing: FF and the lone lead byte D6 each turn into
// one U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    JsonLines, RowWriterTest,
    testing::Values(WriterCase{"NothingForNoRows", {}, kJsonLines, kUtf8, ""},
                    WriterCase{"OneObjectALine",
                               {Row("a", "http://a/"), Row(kZhongWen, "http://b/?x=1&amp;y=2")},
                               kJsonLines,
                               kUtf8,
                               "{\"title\": \"a\", \"url\": \"http://a/\"}\n"
                               "{\"title\": \"中文\", \"url\": \"http://b/?x=1&amp;y=2\"}\n"},
                    // A line end inside a field must never end the object's line.
                    WriterCase{"ControlCharactersEscaped",
                               {Row("a\nb\x1F\0"s, "\"\\")},
                               kJsonLines,
                               kUtf8,
                               "{\"title\": \"a\\nb\\u001f\\u0000\", \"url\": \"\\\"\\\\\"}\n"},
                    WriterCase{"InvalidGbkBecomesReplacementEvenWhenGbkAsked",
                               {Row("a\xFF", "\xD6")},
                               kJsonLines,
                               kGbk,
                               "{\"title\": \"a" + kReplacement + "\", \"url\": \"" + kReplacement +
                                   "\"}\n"}),
    CaseName);

struct DetailedCase {
  std::string name;
  // Flags in the order keyword, page_and_rank, target, ad, seen. page_and_rank adds two columns
  // and seen adds three, so five set flags give eight columns after title and url.
  RowColumns columns;
  OutputFormat format;
  OutputEncoding encoding;
  std::string expected;
};

void PrintTo(const DetailedCase& c, std::ostream* os) { *os << c.name; }

// Two rows of the second page of 中文, the first with a target that needs
// escaping in every format, the second without one.
// The first is an advertisement the store has seen three times, the second a
// result it saw once.
// The same rows carrying their texts as UTF-8, as a run with a store makes
// them: they must be written exactly as the rows without.
std::vector<DetailedRow> WithUtf8Texts(std::vector<DetailedRow> rows) {
  // The copies are derived from the row itself, so they can show only that carrying them changes
  // nothing; TakesTheUtf8TextsTheRowCarries uses differing texts to show which source is read.
  for (DetailedRow& row : rows) row.utf8 = Utf8TextsOf(row);
  return rows;
}

// The first target, with its comma, quotes and tab, is treated differently by each format: TSV
// escapes the tab, CSV quotes the field and doubles the quotes, JSON escapes quotes and tab. The
// second row's empty target must still leave a cell or an empty string.
std::vector<DetailedRow> DetailedRows() {
  std::vector<DetailedRow> rows = {
      {ByteText("t1"), ByteText("http://e/link?url=1"), ByteText(kZhongWen), 2, 1,
       ByteText("http://x/a,\"b\"\tc")},
      {ByteText("t2"), ByteText("http://e/link?url=2"), ByteText(kZhongWen), 2, 2, ByteText()}};
  rows[0].advertisement = true;
  rows[0].first_seen = "2026-12-14T23:59:59Z";
  rows[0].last_seen = "2026-12-16T08:30:05Z";
  rows[0].times_seen = 3;
  rows[1].first_seen = rows[1].last_seen = "2026-12-16T08:30:05Z";
  rows[1].times_seen = 1;
  return rows;
}

class DetailedRowWriterTest : public testing::TestWithParam<DetailedCase> {};

TEST_P(DetailedRowWriterTest, WritesTheAskedColumnsAfterTitleAndUrl) {
  const DetailedCase& c = GetParam();
  EXPECT_EQ(FormatRows(DetailedRows(), c.columns, c.format, c.encoding), c.expected);
  EXPECT_EQ(FormatRows(WithUtf8Texts(DetailedRows()), c.columns, c.format, c.encoding), c.expected);
}

// Columns keep one fixed order whatever flags are set. An unset flag drops the column, whereas an
// empty target with its flag set stays as an empty field: the second row then ends in "2\t\n" in
// TSV and in "2,\r\n" in CSV. Page and rank are bare numbers in JSON. The JSON cases that ask for
// GBK still expect the keyword in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Columns, DetailedRowWriterTest,
    testing::Values(
        DetailedCase{"NoColumnsIsTitleAndUrlAlone",
                     {},
                     OutputFormat::kTsv,
                     OutputEncoding::kUtf8,
                     "t1\thttp://e/link?url=1\nt2\thttp://e/link?url=2\n"},
        DetailedCase{"TsvEveryColumn",
                     {true, true, true},
                     OutputFormat::kTsv,
                     OutputEncoding::kUtf8,
                     "t1\thttp://e/link?url=1\t中文\t2\t1\thttp://x/a,\"b\"\\tc\n"
                     "t2\thttp://e/link?url=2\t中文\t2\t2\t\n"},
        DetailedCase{"TsvKeywordInGbk",
                     {true, false, false},
                     OutputFormat::kTsv,
                     OutputEncoding::kGbk,
                     "t1\thttp://e/link?url=1\t" + kZhongWen + "\nt2\thttp://e/link?url=2\t" +
                         kZhongWen + "\n"},
        DetailedCase{"CsvPageAndRankOnly",
                     {false, true, false},
                     OutputFormat::kCsv,
                     OutputEncoding::kUtf8,
                     "title,url,page,rank\r\nt1,http://e/link?url=1,2,1\r\n"
                     "t2,http://e/link?url=2,2,2\r\n"},
        DetailedCase{"CsvEveryColumn",
                     {true, true, true},
                     OutputFormat::kCsv,
                     OutputEncoding::kUtf8,
                     "title,url,keyword,page,rank,target\r\n"
                     "t1,http://e/link?url=1,中文,2,1,\"http://x/a,\"\"b\"\"\tc\"\r\n"
                     "t2,http://e/link?url=2,中文,2,2,\r\n"},
        DetailedCase{
            "JsonTargetOnly",
            {false, false, true},
            OutputFormat::kJson,
            OutputEncoding::kUtf8,
            "[\n  {\"title\": \"t1\", \"url\": \"http://e/link?url=1\", "
            "\"target\": \"http://x/a,\\\"b\\\"\\tc\"},\n"
            "  {\"title\": \"t2\", \"url\": \"http://e/link?url=2\", \"target\": \"\"}\n]\n"},
        DetailedCase{"JsonNumbersBare",
                     {true, true, false},
                     OutputFormat::kJson,
                     OutputEncoding::kGbk,
                     "[\n  {\"title\": \"t1\", \"url\": \"http://e/link?url=1\", \"keyword\": "
                     "\"中文\", \"page\": 2, \"rank\": 1},\n"
                     "  {\"title\": \"t2\", \"url\": \"http://e/link?url=2\", \"keyword\": "
                     "\"中文\", \"page\": 2, \"rank\": 2}\n]\n"},
        DetailedCase{
            "JsonLinesEveryColumn",
            {true, true, true},
            OutputFormat::kJsonLines,
            OutputEncoding::kGbk,
            "{\"title\": \"t1\", \"url\": \"http://e/link?url=1\", \"keyword\": "
            "\"中文\", \"page\": 2, \"rank\": 1, \"target\": \"http://x/a,\\\"b\\\"\\tc\"}\n"
            "{\"title\": \"t2\", \"url\": \"http://e/link?url=2\", \"keyword\": "
            "\"中文\", \"page\": 2, \"rank\": 2, \"target\": \"\"}\n"},
        DetailedCase{"TsvAdAsAWord",
                     {.ad = true},
                     OutputFormat::kTsv,
                     OutputEncoding::kGbk,
                     "t1\thttp://e/link?url=1\ttrue\nt2\thttp://e/link?url=2\tfalse\n"},
        DetailedCase{"CsvEveryColumnWithAdAndSeen",
                     {true, true, true, true, true},
                     OutputFormat::kCsv,
                     OutputEncoding::kGbk,
                     "title,url,keyword,page,rank,target,ad,first_seen,last_seen,times_seen\r\n"
                     "t1,http://e/link?url=1," +
                         kZhongWen +
                         ",2,1,\"http://x/a,\"\"b\"\"\tc\",true,2026-12-14T23:59:59Z,"
                         "2026-12-16T08:30:05Z,3\r\n"
                         "t2,http://e/link?url=2," +
                         kZhongWen + ",2,2,,false,2026-12-16T08:30:05Z,2026-12-16T08:30:05Z,1\r\n"},
        DetailedCase{"TsvSeenAlone",
                     {.seen = true},
                     OutputFormat::kTsv,
                     OutputEncoding::kUtf8,
                     "t1\thttp://e/link?url=1\t2026-12-14T23:59:59Z\t2026-12-16T08:30:05Z\t3\n"
                     "t2\thttp://e/link?url=2\t2026-12-16T08:30:05Z\t2026-12-16T08:30:05Z\t1\n"},
        // The truth value and the count bare, the times as strings.
        DetailedCase{"JsonAdAndSeen",
                     {.ad = true, .seen = true},
                     OutputFormat::kJson,
                     OutputEncoding::kGbk,
                     "[\n  {\"title\": \"t1\", \"url\": \"http://e/link?url=1\", \"ad\": true, "
                     "\"first_seen\": \"2026-12-14T23:59:59Z\", \"last_seen\": "
                     "\"2026-12-16T08:30:05Z\", \"times_seen\": 3},\n"
                     "  {\"title\": \"t2\", \"url\": \"http://e/link?url=2\", \"ad\": false, "
                     "\"first_seen\": \"2026-12-16T08:30:05Z\", \"last_seen\": "
                     "\"2026-12-16T08:30:05Z\", \"times_seen\": 1}\n]\n"},
        DetailedCase{"JsonLinesAdAfterTarget",
                     {.target = true, .ad = true},
                     OutputFormat::kJsonLines,
                     OutputEncoding::kUtf8,
                     "{\"title\": \"t1\", \"url\": \"http://e/link?url=1\", \"target\": "
                     "\"http://x/a,\\\"b\\\"\\tc\", \"ad\": true}\n"
                     "{\"title\": \"t2\", \"url\": \"http://e/link?url=2\", \"target\": \"\", "
                     "\"ad\": false}\n"}),
    [](const testing::TestParamInfo<DetailedCase>& info) { return info.param.name; });

// A row the store never saw has no times, and the count of a long-lived
// result is written whole.
TEST(DetailedRowWriterTest, SeenOfAnUnstoredAndALongLivedRow) {
  std::vector<DetailedRow> rows(2);
  rows[1].first_seen = rows[1].last_seen = "2026-12-16T08:30:05Z";
  // This is 2^53 + 1. Passed through a double it would come out as 9007199254740992, so the count
  // has to be written as an integer.
  rows[1].times_seen = 9007199254740993;  // beyond a double's whole numbers
  EXPECT_EQ(
      FormatRows(rows, RowColumns{.seen = true}, OutputFormat::kJsonLines, OutputEncoding::kUtf8),
      "{\"title\": \"\", \"url\": \"\", \"first_seen\": \"\", \"last_seen\": \"\", "
      "\"times_seen\": 0}\n"
      "{\"title\": \"\", \"url\": \"\", \"first_seen\": \"2026-12-16T08:30:05Z\", "
      "\"last_seen\": \"2026-12-16T08:30:05Z\", \"times_seen\": 9007199254740993}\n");
}

TEST(DetailedRowWriterTest, CsvHeaderStandsWithoutRows) {
  EXPECT_EQ(FormatRows(std::span<const DetailedRow>(), RowColumns{true, true, true},
                       OutputFormat::kCsv, OutputEncoding::kUtf8),
            "title,url,keyword,page,rank,target\r\n");
  EXPECT_EQ(FormatRows(std::span<const DetailedRow>(), RowColumns{.ad = true, .seen = true},
                       OutputFormat::kCsv, OutputEncoding::kGbk),
            "title,url,ad,first_seen,last_seen,times_seen\r\n");
}

struct CleanedCase {
  std::string name;
  OutputFormat format;
  OutputEncoding encoding;
  std::string expected;
};

void PrintTo(const CleanedCase& c, std::ostream* os) { *os << c.name; }

// Cleaning comes before each format's own escaping, quoting and guard, and
// reaches only the title and the url: a keyword is the user's own text.
std::vector<DetailedRow> MarkupRows() {
  std::vector<DetailedRow> rows(1);
  // Cleaning trims the blanks and breaks at both ends and decodes the references: the title
  // becomes ="a", followed by the emoji. Its leading equals sign and its quotes exist only after
  // decoding, so a guard or quoting applied earlier would miss them.
  rows[0].title = ByteText("\n  &#61;&quot;a&quot;,&#x1F600;\t\r\n ");
  rows[0].url = ByteText("http://h/?a=1&amp;b=&#9;&#92;");
  rows[0].keyword = ByteText("&amp;");
  rows[0].advertisement = true;
  return rows;
}

class CleanedRowWriterTest : public testing::TestWithParam<CleanedCase> {};

TEST_P(CleanedRowWriterTest, CleansTitleAndUrlBeforeEscaping) {
  const CleanedCase& c = GetParam();
  EXPECT_EQ(FormatRows(MarkupRows(), RowColumns{.keyword = true, .ad = true}, c.format, c.encoding,
                       CsvFields::kSpreadsheetSafe, RowTexts::kCleaned),
            c.expected);
  EXPECT_EQ(FormatRows(WithUtf8Texts(MarkupRows()), RowColumns{.keyword = true, .ad = true},
                       c.format, c.encoding, CsvFields::kSpreadsheetSafe, RowTexts::kCleaned),
            c.expected);
}

// UTF-8 output takes the texts a row carries as they are; GBK output writes
// the row's own bytes.
TEST(DetailedRowWriterTest, TakesTheUtf8TextsTheRowCarries) {
  DetailedRow row;
  row.title = ByteText("t");
  row.url = ByteText("http://a/");
  row.keyword = ByteText("k");
  row.target = ByteText("http://t/");
  // Own and carried texts differ, so the output shows which was read. Only the title holds a
  // reference: it changes from "made &amp; t" to "made & t" under kCleaned, which shows that
  // carried texts are cleaned at writing time.
  row.utf8 = RowUtf8Texts{
      .keyword = "made k", .title = "made &amp; t", .url = "made url", .target = "made target"};
  const RowColumns columns{.keyword = true, .target = true};
  const std::vector rows{row};
  EXPECT_EQ(FormatRows(rows, columns, kTsv, kUtf8),
            "made &amp; t\tmade url\tmade k\tmade target\n");
  EXPECT_EQ(FormatRows(rows, columns, kTsv, kUtf8, CsvFields::kSpreadsheetSafe, RowTexts::kCleaned),
            "made & t\tmade url\tmade k\tmade target\n");
  EXPECT_EQ(FormatRows(rows, columns, kTsv, kGbk), "t\thttp://a/\tk\thttp://t/\n");
}

// The CSV case in steps: the title decodes to ="a", and the emoji; the leading sign gets an
// apostrophe; then the comma and quotes cause quoting, so the field starts with "'=""a"". The
// keyword &amp; stays undecoded in each case. JSON gets the emoji even with GBK asked, because its
// text is UTF-8 regardless, whereas TSV in GBK has no bytes for it.
INSTANTIATE_TEST_SUITE_P(
    Formats, CleanedRowWriterTest,
    testing::Values(CleanedCase{"TsvUtf8", kTsv, kUtf8,
                                "=\"a\",\U0001F600\thttp://h/?a=1&b=\\t\\\\\t&amp;\ttrue\n"},
                    // GBK has no emoji: its reference stays.
                    CleanedCase{"TsvGbk", kTsv, kGbk,
                                "=\"a\",&#x1F600;\thttp://h/?a=1&b=\\t\\\\\t&amp;\ttrue\n"},
                    // A formula spelled as a reference is guarded once it is one.
                    CleanedCase{"CsvGuardsTheDecodedFormula", kCsv, kUtf8,
                                "title,url,keyword,ad\r\n\"'=\"\"a\"\",\U0001F600\","
                                "http://h/?a=1&b=\t\\,&amp;,true\r\n"},
                    CleanedCase{
                        "JsonUtf8EvenWhenGbkAsked", kJsonLines, kGbk,
                        "{\"title\": \"=\\\"a\\\",\U0001F600\", \"url\": "
                        "\"http://h/?a=1&b=\\t\\\\\", \"keyword\": \"&amp;\", \"ad\": true}\n"}),
    [](const testing::TestParamInfo<CleanedCase>& info) { return info.param.name; });

// A page's control bytes in each place rows go: raw to a file or a pipe,
// shown on a terminal, dropped by --clean; JSON escapes them everywhere.
struct ControlsCase {
  std::string name;
  OutputFormat format;
  OutputEncoding encoding;
  RowTexts texts;
  std::string expected;
};

void PrintTo(const ControlsCase& c, std::ostream* os) { *os << c.name; }

class ControlBytesRowWriterTest : public testing::TestWithParam<ControlsCase> {};

TEST_P(ControlBytesRowWriterTest, NoneActsOnATerminal) {
  const ControlsCase& c = GetParam();
  std::vector<DetailedRow> rows(1);
  // A terminal takes ESC ]0;X BEL as a new window title and ESC [2J as clearing the screen, so
  // these bytes would act if written raw. The CR LF at the end is there because TSV has its own
  // escapes for it, CSV quotes it, and cleaning trims it.
  rows[0].title = ByteText("T\x1B]0;X\x07\x1B[2J\r\n");
  rows[0].url = ByteText("http://h/\x7F\x08");
  rows[0].keyword = ByteText("k\x1B");
  EXPECT_EQ(FormatRows(rows, RowColumns{.keyword = true}, c.format, c.encoding,
                       CsvFields::kSpreadsheetSafe, c.texts),
            c.expected);
}

constexpr auto kPageBytes = RowTexts::kAsOnThePage;
constexpr auto kShown = RowTexts::kShownOnATerminal;
constexpr auto kCleaned = RowTexts::kCleaned;

// For a terminal, control bytes left after TSV's escaping become \x and two hex digits; the tab
// between fields and the line end are the writer's own and stay raw. CSV has no such escapes, so
// there CR LF becomes \x0D\x0A, and with no raw break left the field needs no quotes, unlike in
// CsvToAFile. JSON's escapes leave no control byte in a field, so kShown has nothing left to
// change.
INSTANTIATE_TEST_SUITE_P(
    Places, ControlBytesRowWriterTest,
    testing::Values(
        ControlsCase{"TsvToAFileKeepsThePageBytes", kTsv, kUtf8, kPageBytes,
                     "T\x1B]0;X\x07\x1B[2J\\r\\n\thttp://h/\x7F\x08\tk\x1B\n"},
        // TSV's own escapes first, so that a shown control reads back as one.
        ControlsCase{"TsvOnATerminal", kTsv, kUtf8, kShown,
                     "T\\x1B]0;X\\x07\\x1B[2J\\r\\n\thttp://h/\\x7F\\x08\tk\\x1B\n"},
        ControlsCase{"TsvGbkOnATerminal", kTsv, kGbk, kShown,
                     "T\\x1B]0;X\\x07\\x1B[2J\\r\\n\thttp://h/\\x7F\\x08\tk\\x1B\n"},
        ControlsCase{"CsvToAFile", kCsv, kUtf8, kPageBytes,
                     "title,url,keyword\r\n\"T\x1B]0;X\x07\x1B[2J\r\n\",http://h/\x7F\x08,"
                     "k\x1B\r\n"},
        ControlsCase{"CsvOnATerminal", kCsv, kUtf8, kShown,
                     "title,url,keyword\r\nT\\x1B]0;X\\x07\\x1B[2J\\x0D\\x0A,http://h/\\x7F\\x08,"
                     "k\\x1B\r\n"},
        ControlsCase{"CleanDropsThem", kTsv, kUtf8, kCleaned, "T]0;X[2J\thttp://h/\tk\n"},
        ControlsCase{"CleanDropsThemOnATerminalToo", kCsv, kGbk, kCleaned,
                     "title,url,keyword\r\nT]0;X[2J,http://h/,k\r\n"},
        ControlsCase{"JsonEscapesDelToo", kJsonLines, kUtf8, kShown,
                     "{\"title\": \"T\\u001b]0;X\\u0007\\u001b[2J\\r\\n\", "
                     "\"url\": \"http://h/\\u007f\\u0008\", \"keyword\": \"k\\u001b\"}\n"}),
    [](const testing::TestParamInfo<ControlsCase>& info) { return info.param.name; });

// Rows as a run meets them, page by page.
struct StreamCase {
  std::string name;
  std::vector<std::vector<DetailedRow>> pages;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

// The url is built from the rank alone, so rank 1 on page 1 and rank 1 on page 2 share one, and
// both rows are still expected in the output.
DetailedRow PageRow(int32_t page, int32_t rank, std::string title, std::string target) {
  return {ByteText(std::move(title)),
          ByteText("http://e/link?url=" + std::to_string(rank)),
          ByteText(kZhongWen),
          page,
          rank,
          ByteText(std::move(target))};
}

// Rows whose fields need each format's escaping and both encodings' care.
std::vector<DetailedRow> FirstPage() {
  // The first target ends in a character with trail byte 5C and then a real backslash; the second
  // title begins with an invalid byte right before a line feed. A writer that lost its place in
  // GBK would escape the wrong byte in either.
  std::vector<DetailedRow> rows = {PageRow(1, 1, "a,\"b\"\tc", kBing + "\\"),
                                   PageRow(1, 2, "\xFF\n" + kZhongWen, "")};
  rows[0].advertisement = true;
  rows[0].first_seen = rows[0].last_seen = "2026-12-16T08:30:05Z";
  rows[0].times_seen = 2;
  return rows;
}
std::vector<DetailedRow> SecondPage() { return {PageRow(2, 1, "\x01\r", "http://x/")}; }

const RowColumns kColumnSets[] = {{},
                                  {true, false, false},
                                  {false, true, true},
                                  {true, true, true},
                                  {true, true, true, true, true}};
// Five column sets, four formats and two encodings make 40 writers for each stream case. A format
// or encoding added to the program is tested here only once it is listed.
constexpr OutputFormat kFormats[] = {kTsv, kCsv, kJson, kJsonLines};
constexpr OutputEncoding kEncodings[] = {kUtf8, kGbk};

class RowStreamWriterTest : public testing::TestWithParam<StreamCase> {};

// Whenever the run stops, after any page or after the last, the text written so
// far and the closing are the whole output of the rows so far.
TEST_P(RowStreamWriterTest, EveryStopGivesTheWholeOutputOfTheRowsSoFar) {
  const StreamCase& c = GetParam();
  for (const RowColumns& columns : kColumnSets) {
    for (OutputFormat format : kFormats) {
      for (OutputEncoding encoding : kEncodings) {
        SCOPED_TRACE(testing::Message()
                     << "format " << static_cast<int>(format) << ", encoding "
                     << static_cast<int>(encoding) << ", columns " << columns.keyword
                     << columns.page_and_rank << columns.target << columns.ad << columns.seen);
        RowStreamWriter writer(columns, format, encoding);
        std::string written = writer.Opening();
        std::vector<DetailedRow> so_far;
        // Closing is called here and after each page on a writer that goes on, and its text is not
        // kept in written. It must therefore leave the writer's state alone, or the next Rows call
        // could lose the comma a JSON array needs. Its text depends on that state: "]\n" straight
        // after the opening, "\n]\n" once a row is written.
        EXPECT_EQ(written + writer.Closing(), FormatRows(so_far, columns, format, encoding));
        for (const std::vector<DetailedRow>& page : c.pages) {
          written += writer.Rows(page);
          so_far.insert(so_far.end(), page.begin(), page.end());
          EXPECT_EQ(written + writer.Closing(), FormatRows(so_far, columns, format, encoding));
        }
      }
    }
  }
}

// An empty page must not count as rows. If the one before the first rows did, JSON would put a
// comma right after the bracket; if later ones added anything, separators would double.
// SeveralPages repeats a whole page, and both copies are expected.
INSTANTIATE_TEST_SUITE_P(
    Pages, RowStreamWriterTest,
    testing::Values(StreamCase{"NoPages", {}}, StreamCase{"OneEmptyPage", {{}}},
                    StreamCase{"OnePage", {FirstPage()}},
                    StreamCase{"SeveralPages", {FirstPage(), SecondPage(), FirstPage()}},
                    StreamCase{"EmptyPagesBetween", {{}, FirstPage(), {}, {}, SecondPage(), {}}}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// An interrupted run's whole output, then a resumed run adding to it.
struct ContinueCase {
  std::string name;
  OutputFormat format;
  std::vector<DetailedRow> earlier;        // the interrupted run's rows
  std::vector<DetailedRow> later;          // the resumed run's
  // Unlike an empty earlier list, which still leaves "[]\n" or the CSV header in the file, this
  // flag starts from no text at all, so the resumed writer must supply the opening.
  bool earlier_run_wrote_nothing = false;  // not even its opening: an empty file
};

void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.name; }

class RowWriterContinueTest : public testing::TestWithParam<ContinueCase> {};

// The earlier text with its closing cut off, and what a writer told what came
// before adds, are one output of all the rows: one header, one JSON array.
TEST_P(RowWriterContinueTest, ResumedRunMakesOneOutputWithTheEarlierOne) {
  const ContinueCase& c = GetParam();
  const RowColumns columns{true, true, false};
  for (OutputEncoding encoding : kEncodings) {
    SCOPED_TRACE(static_cast<int>(encoding));
    std::string text =
        c.earlier_run_wrote_nothing ? "" : FormatRows(c.earlier, columns, c.format, encoding);
    const std::optional<OutputContinuation> continuation = ContinueOutput(text, c.format);
    ASSERT_TRUE(continuation.has_value()) << text;
    // Both numbers are unsigned: a cut larger than the text would wrap the subtraction below to a
    // huge length.
    ASSERT_LE(continuation->cut, text.size());
    // cut counts bytes from the end. After an array with rows it is 3, for "\n]\n", so the text
    // ends in a closing brace and the next row's comma can follow; after "[]\n" it is 2 and only
    // the opening bracket stays.
    text.resize(text.size() - continuation->cut);
    // prior tells the writer what is already in the text. After kRows a JSON writer has to begin
    // with a comma, after kOpening without one, and a CSV file that has its header must not get
    // another.
    RowStreamWriter writer(columns, c.format, encoding, continuation->prior);
    text += writer.Opening();
    text += writer.Rows(c.later);
    text += writer.Closing();
    std::vector<DetailedRow> all = c.earlier;
    all.insert(all.end(), c.later.begin(), c.later.end());
    EXPECT_EQ(text, FormatRows(all, columns, c.format, encoding));
  }
}

std::vector<ContinueCase> ContinueCases() {
  std::vector<ContinueCase> cases;
  // Four formats with five cases each give 20 tests. The format name goes in front of each case
  // name to keep the names unique. TSV and JSON Lines have no opening, so for them AfterNoRows and
  // IntoAnEmptyFile start from the same empty text.
  const struct {
    const char* name;
    OutputFormat format;
  } formats[] = {{"Tsv", kTsv}, {"Csv", kCsv}, {"Json", kJson}, {"JsonLines", kJsonLines}};
  for (const auto& f : formats) {
    const std::string name = f.name;
    cases.push_back({name + "AfterRows", f.format, FirstPage(), SecondPage()});
    cases.push_back({name + "AfterNoRows", f.format, {}, SecondPage()});
    cases.push_back({name + "NothingAddedAfterRows", f.format, FirstPage(), {}});
    cases.push_back({name + "NothingAddedAfterNoRows", f.format, {}, {}});
    cases.push_back({name + "IntoAnEmptyFile", f.format, {}, SecondPage(), true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, RowWriterContinueTest, testing::ValuesIn(ContinueCases()),
                         [](const testing::TestParamInfo<ContinueCase>& info) {
                           return info.param.name;
                         });

// An earlier run's output as it was left, and where a resumed run goes on.
struct EndCase {
  std::string name;
  OutputFormat format;
  std::string text;
  std::optional<size_t> cut;  // nullopt: the text cannot be continued
  // What is left once the cut is made. A CSV file with only its header counts as kRows, not
  // kOpening: the next record follows a whole line just as it does after a row.
  PriorOutput prior = PriorOutput::kNothing;
  // True when the cut takes an unfinished row or CSV header, false when it takes only a closing, a
  // separator or nothing.
  bool row_cut = false;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ContinueOutputTest : public testing::TestWithParam<EndCase> {};

TEST_P(ContinueOutputTest, CutsBackToTheLastWholeRowOrRefuses) {
  const EndCase& c = GetParam();
  // Read whole, and byte by byte as a file read in pieces may split it.
  OutputEndFinder finder(c.format);
  // Single bytes put a split at the worst places, between a backslash and the quote it escapes or
  // between CR and LF, so the finder has to carry its state from one Read to the next. The view
  // points at the loop variable, hence nothing may keep it after Read returns.
  for (const char byte : c.text) finder.Read(std::string_view(&byte, 1));
  for (const std::optional<OutputContinuation>& continuation :
       {ContinueOutput(c.text, c.format), finder.Continuation()}) {
    ASSERT_EQ(continuation.has_value(), c.cut.has_value());
    if (!continuation) continue;
    EXPECT_EQ(continuation->cut, *c.cut);
    EXPECT_EQ(continuation->prior, c.prior);
    EXPECT_EQ(continuation->row_cut, c.row_cut);
  }
}

constexpr auto kNothing = PriorOutput::kNothing;
constexpr auto kOpening = PriorOutput::kOpening;
constexpr auto kRows = PriorOutput::kRows;

// The cut runs from the end back to the last whole row. JsonCutInsideARow has 16: 4 for the comma,
// line feed and two blanks, 12 for {"title": "b. JsonCutInsideAStringWithABrace has 18, all but
// the opening bracket, as its row never closes. TsvCutInsideARow has 3 for c, tab, d. An array
// closed right after a comma, an array of numbers, an object outside an array or text after the
// closing gives nullopt, whereas an empty text is accepted as kNothing.
INSTANTIATE_TEST_SUITE_P(
    Ends, ContinueOutputTest,
    testing::Values(
        EndCase{"JsonEmptyArray", kJson, "[]\n", 2, kOpening},
        EndCase{"JsonClosedAfterARow", kJson, "[\n  {\"title\": \"a\"}\n]\n", 3, kRows},
        // Edited by hand, or written on Windows by another tool.
        EndCase{"JsonBlanksAndCrLf", kJson, "[ \r\n ] \r\n", 8, kOpening},
        EndCase{"JsonNoLineEndAfterTheClosing", kJson, "[{}]", 1, kRows},
        EndCase{"Empty", kJson, "", 0, kNothing},
        // Ended at once (a second Ctrl-C) before its closing: finished.
        EndCase{"JsonNotClosedAfterARow", kJson, "[\n  {\"title\": \"a\"}", 0, kRows},
        EndCase{"JsonNotClosedAfterTheOpening", kJson, "[", 0, kOpening},
        EndCase{"JsonCommaWaitingForARow", kJson, "[\n  {\"a\": 1},\n  ", 4, kRows},
        EndCase{"JsonCutInsideARow", kJson, "[\n  {\"a\": 1},\n  {\"title\": \"b", 16, kRows, true},
        // A brace or an escaped quote inside a string ends no row.
        EndCase{"JsonCutInsideAStringWithABrace", kJson, "[\n  {\"title\": \"}\\\"}", 18, kOpening,
                true},
        EndCase{"JsonClosingAlone", kJson, "]\n", std::nullopt},
        EndCase{"JsonBlanksOnly", kJson, " \n", std::nullopt},
        EndCase{"JsonClosingAfterAComma", kJson, "[{},\n]\n", std::nullopt},
        EndCase{"JsonNumberList", kJson, "[1, 2]\n", std::nullopt},
        EndCase{"JsonObjectNotArray", kJson, "{\"a\": []}\n", std::nullopt},
        EndCase{"JsonMoreAfterTheClosing", kJson, "[]\n[]\n", std::nullopt},
        EndCase{"TsvWhole", kTsv, "a\tb\n", 0, kRows},
        EndCase{"TsvCutInsideARow", kTsv, "a\tb\nc\td", 3, kRows, true},
        EndCase{"TsvCutInsideTheFirstRow", kTsv, "a\t", 2, kNothing, true},
        EndCase{"JsonLinesCutInsideARow", kJsonLines, "{\"a\": 1}\n{\"a\"", 4, kRows, true},
        EndCase{"CsvHeaderAlone", kCsv, "title,url\r\n", 0, kRows},
        // A quoted field's line break ends no record.
        EndCase{"CsvCutInsideAQuotedLineBreak", kCsv, "title,url\r\n\"a\r\nb", 5, kRows, true},
        EndCase{"CsvQuotedLineBreakWhole", kCsv, "title,url\r\n\"a\r\nb\",u\r\n", 0, kRows},
        EndCase{"CsvCutInsideTheHeader", kCsv, "title,u", 7, kNothing, true}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

struct CsvGuardCase {
  std::string name;
  std::string title;  // GBK, as held
  CsvFields csv_fields;
  OutputEncoding encoding;
  std::string expected;  // the record's line
};

void PrintTo(const CsvGuardCase& c, std::ostream* os) { *os << c.name; }

class CsvGuardTest : public testing::TestWithParam<CsvGuardCase> {};

TEST_P(CsvGuardTest, FieldAsASpreadsheetReadsIt) {
  const CsvGuardCase& c = GetParam();
  const std::vector<ResultRow> rows = {Row(c.title, "u")};
  EXPECT_EQ(FormatRows(rows, kCsv, c.encoding, c.csv_fields), "title,url\r\n" + c.expected);
}

constexpr auto kSafe = CsvFields::kSpreadsheetSafe;
constexpr auto kRaw = CsvFields::kRaw;

// An apostrophe goes in front when the first byte is =, +, -, @, tab or CR. A line feed or blank
// in front means no guard, even with = after it. The guard precedes quoting: in the other order
// the apostrophe would stand outside the quotes and the field would no longer read as quoted. Only
// the first byte counts: 81 40 starts with 81, so its 40 is left alone. kRaw turns off the guard
// but not the quoting.
INSTANTIATE_TEST_SUITE_P(
    LeadingBytes, CsvGuardTest,
    testing::Values(
        CsvGuardCase{"Equals", "=1+1", kSafe, kUtf8, "'=1+1,u\r\n"},
        CsvGuardCase{"Plus", "+86 10", kSafe, kUtf8, "'+86 10,u\r\n"},
        CsvGuardCase{"Minus", "-2", kSafe, kUtf8, "'-2,u\r\n"},
        CsvGuardCase{"At", "@SUM(A1)", kSafe, kUtf8, "'@SUM(A1),u\r\n"},
        CsvGuardCase{"Tab", "\t=x", kSafe, kUtf8, "'\t=x,u\r\n"},
        // The apostrophe goes in first, then the field is quoted for its CR.
        CsvGuardCase{"CarriageReturn", "\r=x", kSafe, kUtf8, "\"'\r=x\",u\r\n"},
        CsvGuardCase{"QuotedAfterTheApostrophe", "=HYPERLINK(\"http://x/\",\"a\")", kSafe, kUtf8,
                     "\"'=HYPERLINK(\"\"http://x/\"\",\"\"a\"\")\",u\r\n"},
        CsvGuardCase{"InTheMiddleUntouched", "a=b+c-d@e\tf", kSafe, kUtf8, "a=b+c-d@e\tf,u\r\n"},
        CsvGuardCase{"LineFeedFirstIsNoFormula", "\n=x", kSafe, kUtf8, "\"\n=x\",u\r\n"},
        CsvGuardCase{"BlankFirstIsNoFormula", " =x", kSafe, kUtf8, " =x,u\r\n"},
        CsvGuardCase{"EmptyField", "", kSafe, kUtf8, ",u\r\n"},
        CsvGuardCase{"ChineseAfterTheSignInUtf8", "-" + kZhongWen, kSafe, kUtf8, "'-中文,u\r\n"},
        CsvGuardCase{"ChineseAfterTheSignInGbk", "=" + kZhongWen, kSafe, kGbk,
                     "'=" + kZhongWen + ",u\r\n"},
        // A GBK trail byte may be '@' (0x40): inside a character it is no sign.
        CsvGuardCase{"TrailByteAtInGbk", "\x81\x40", kSafe, kGbk, "\x81\x40,u\r\n"},
        CsvGuardCase{"RawEquals", "=1+1", kRaw, kUtf8, "=1+1,u\r\n"},
        CsvGuardCase{"RawCarriageReturnStillQuoted", "\r=x", kRaw, kUtf8, "\"\r=x\",u\r\n"},
        CsvGuardCase{"RawInGbk", "@" + kZhongWen, kRaw, kGbk, "@" + kZhongWen + ",u\r\n"}),
    [](const testing::TestParamInfo<CsvGuardCase>& info) { return info.param.name; });

// Every column is guarded, the URL and the link target too.
TEST(CsvGuardTest, EveryColumnIsGuarded) {
  const std::vector<DetailedRow> rows = {
      {ByteText("t"), ByteText("-u"), ByteText("+k"), 1, 1, ByteText("@t")}};
  // No CsvFields argument is given, yet the apostrophes are expected, so guarding is the default
  // and raw fields have to be asked for. Page and rank are written as plain numbers.
  EXPECT_EQ(FormatRows(rows, RowColumns{true, true, true}, kCsv, kUtf8),
            "title,url,keyword,page,rank,target\r\nt,'-u,'+k,1,1,'@t\r\n");
}

// The guard is CSV's: the other formats write the sign as it is.
TEST(CsvGuardTest, OtherFormatsUnguarded) {
  const std::vector<ResultRow> rows = {Row("=1", "-u")};
  EXPECT_EQ(FormatRows(rows, kTsv, kUtf8), "=1\t-u\n");
  EXPECT_EQ(FormatRows(rows, kJsonLines, kUtf8), "{\"title\": \"=1\", \"url\": \"-u\"}\n");
}

}  // namespace
}  // namespace jichuan
