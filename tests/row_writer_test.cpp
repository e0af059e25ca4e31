#include "cli/row_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jichuan {
namespace {

using namespace std::string_literals;

// GBK bytes of the texts used below.
const std::string kZhongWen = "\xD6\xD0\xCE\xC4";  // 中文
const std::string kBing = "\x95\x5C";              // 昞: its trail byte is a backslash
const std::string kReplacement = "\xEF\xBF\xBD";   // U+FFFD in UTF-8

struct WriterCase {
  std::string name;
  std::vector<ResultRow> rows;
  OutputFormat format;
  OutputEncoding encoding;
  std::string expected;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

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
constexpr auto kUtf8 = OutputEncoding::kUtf8;
constexpr auto kGbk = OutputEncoding::kGbk;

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
                   "[\n  {\"title\": \"\\\"q\\\" \\\\ /\\t\\n\\r\\u0008\\u000c\\u0001\\u001f\x7F"
                   "\\u0000\", \"url\": \"\"}\n]\n"},
        WriterCase{"AlwaysUtf8EvenWhenGbkAsked",
                   {Row(kZhongWen + "\xFF", kBing)},
                   kJson,
                   kGbk,
                   "[\n  {\"title\": \"中文" + kReplacement + "\", \"url\": \"昞\"}\n]\n"}),
    CaseName);

}  // namespace
}  // namespace jichuan
