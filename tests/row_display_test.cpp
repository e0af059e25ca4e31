/*
 * Checks that OneLineTitle turns a GBK title into text for a single line: table cases are written
 * in UTF-8, converted to GBK, passed through it and converted back for comparison, while a last
 * test feeds it raw byte values without conversion.
 */
#include "desktop/row_display.h"

#include <gtest/gtest.h>

#include <string>

#include "search/code_page.h"

namespace jichuan {
namespace {

struct OneLineCase {
  std::string name;
  std::string title_utf8;
  std::string shown_utf8;
};

void PrintTo(const OneLineCase& c, std::ostream* os) { *os << c.name; }

class OneLineTitleTest : public testing::TestWithParam<OneLineCase> {};

TEST_P(OneLineTitleTest, ShowsTheTitleOnOneLine) {
  const ByteText title(Utf8ToGbk(GetParam().title_utf8));
  EXPECT_EQ(GbkToUtf8(OneLineTitle(title).View()), GetParam().shown_utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, OneLineTitleTest,
    testing::Values(OneLineCase{"Empty", "", ""}, OneLineCase{"Plain", "霁川 情报", "霁川 情报"},
                    // The real 2018 page has titles that begin with a line break.
                    OneLineCase{"LeadingLineFeed", "\n百度", " 百度"},
                    OneLineCase{"CrLfIsOneBreak", "a\r\nb", "a b"},
                    OneLineCase{"LoneCarriageReturn", "a\rb", "a b"},
                    OneLineCase{"TwoBreaksTwoSpaces", "a\n\nb\r\n", "a  b "},
                    OneLineCase{"Tab", "a\tb", "a b"}, OneLineCase{"BlanksKept", "  a  ", "  a  "}),
    [](const testing::TestParamInfo<OneLineCase>& info) { return info.param.name; });

// Every other byte, lead and trail bytes of GBK characters included, is kept.
TEST(OneLineTitleTest, KeepsEveryOtherByte) {
  // Ascending order puts LF (10) before CR (13), with two bytes between them, so no CR LF pair
  // forms. Each break byte then gives exactly one blank, the length stays 256, and one index
  // serves both strings below.
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string shown(OneLineTitle(ByteText(all)).View());
  ASSERT_EQ(shown.size(), all.size());
  for (int byte = 0; byte < 256; ++byte) {
    const bool broken = byte == '\r' || byte == '\n' || byte == '\t';
    EXPECT_EQ(shown[byte], broken ? ' ' : all[byte]) << byte;
  }
}

}  // namespace
}  // namespace jichuan
