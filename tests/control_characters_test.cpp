/*
 * Checks how control characters are made harmless to a terminal, either by showing them as \x and
 * two hex digits or by dropping them. Both treatments run on the same input, and the encoding
 * decides which bytes form a control character. MessageLine is checked separately because it keeps
 * line breaks and ends the text with a newline.
 */
#include "cli/output/control_characters.h"

#include <gtest/gtest.h>

#include <string>

namespace jichuan {
namespace {

using namespace std::string_literals;

// One input with both expected results, so a case shows that the two functions agree on what
// counts as a control character.
struct ControlCase {
  std::string name;
  std::string text;
  OutputEncoding encoding;
  std::string shown;
  std::string dropped;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlCharactersTest : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlCharactersTest, ShownOrDropped) {
  const ControlCase& c = GetParam();
  EXPECT_EQ(ShowControlCharacters(c.text, c.encoding), c.shown);
  EXPECT_EQ(DropControlCharacters(c.text, c.encoding), c.dropped);
}

constexpr auto kUtf8 = OutputEncoding::kUtf8;
constexpr auto kGbk = OutputEncoding::kGbk;

// ESC becomes the four characters \x1B when shown, and only that byte goes when dropped, leaving
// the rest of the sequence as plain text. Tab is kept by both. In UTF-8 the pair C2 9B is the
// single control U+009B, so it is shown once as \x9B and not as two escapes.
INSTANTIATE_TEST_SUITE_P(
    Texts, ControlCharactersTest,
    testing::Values(
        ControlCase{"TitleAndClearScreen",
                    "a\x1B]0;t\x07"
                    "b\x1B[2J",
                    kUtf8, "a\\x1B]0;t\\x07b\\x1B[2J", "a]0;tb[2J"},
        ControlCase{"TabStays", "a\tb", kUtf8, "a\tb", "a\tb"},
        ControlCase{"LineBreaksAndZero", "a\r\n\0"s, kUtf8, "a\\x0D\\x0A\\x00", "a"},
        ControlCase{"BackspaceAndDel", "x\x08\x7F", kGbk, "x\\x08\\x7F", "x"},
        ControlCase{"C1InUtf8",
                    "\xC2\x9B"
                    "2J\xC2\x80",
                    kUtf8, "\\x9B2J\\x80", "2J"},
        // In GBK the same bytes are one character.
        ControlCase{"C1BytesAreAGbkCharacter", "\xC2\x9B", kGbk, "\xC2\x9B", "\xC2\x9B"},
        ControlCase{"NoBreakSpaceIsNoControl", "\xC2\xA0", kUtf8, "\xC2\xA0", "\xC2\xA0"},
        ControlCase{"LeadByteAtTheEnd", "a\xC2", kUtf8, "a\xC2", "a\xC2"},
        ControlCase{"GbkTrailBackslash", "\x95\x5C", kGbk, "\x95\x5C", "\x95\x5C"},
        ControlCase{"ChineseStays", "西昌", kUtf8, "西昌", "西昌"},
        ControlCase{"Empty", "", kUtf8, "", ""}),
    [](const testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

// A carriage return stays only when a line feed follows it in the message itself. In "a\rb\r" both
// are shown as \x0D, including the last one, although the added newline comes right after it.
// Empty text still gives a line.
TEST(MessageLineTest, ShowsTheMessagesControlsAndEndsTheLine) {
  const struct {
    const char* name;
    std::string message;
    std::string line;
  } cases[] = {
      {"Controls", "jichuan-search: \"k\x1B[2J\"\tx", "jichuan-search: \"k\\x1B[2J\"\tx\n"},
      // The system's failure text: two lines.
      {"LineBreaksStay", "Socket Error # 10061\r\nConnection refused.\nx",
       "Socket Error # 10061\r\nConnection refused.\nx\n"},
      {"LoneCarriageReturnShown", "a\rb\r", "a\\x0Db\\x0D\n"},
      {"Empty", "", "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageLine(c.message), c.line) << c.name;
}

}  // namespace
}  // namespace jichuan
