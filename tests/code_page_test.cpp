/*
 * Checks the conversions between GBK, UTF-16 and UTF-8 by comparing literal input with exact
 * output. Narrowing marks what GBK lacks with "?", while widening and the UTF-8 decoder mark bad
 * input with U+FFFD, so much of the table data is about how many marks a given fault yields. The
 * lookup for the first character GBK lacks and the naming of code points are checked on their own.
 */
#include "search/code_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace jichuan {
namespace {

using namespace std::string_literals;

// Covers two-byte characters, the ideographic space, the euro sign and empty text. The closing
// assertion pins real bytes, because a round trip alone would also pass if both directions shared
// the same wrong mapping.
TEST(CodePageTest, ChineseRoundTripsThroughGbk) {
  const std::u16string texts[] = {
      u"霁川商业情报搜集系统", u"抓取最新情报", u"关键词：", u"标题 URL", u"丂\u3000€", u""};
  for (const auto& text : texts) {
    EXPECT_EQ(WidenGbkToUtf16(NarrowUtf16ToGbk(text)), text);
  }
  EXPECT_EQ(NarrowUtf16ToGbk(u"情报"), "\xC7\xE9\xB1\xA8");
}

TEST(CodePageTest, NarrowingWritesOneQuestionMarkPerUnrepresentableCharacter) {
  const struct {
    const char* name;
    std::u16string in;
    std::string out;
  } cases[] = {
      {"NotInGbk", u"a\u20A9b", "a?b"},
      {"SurrogatePair", u"a\U0001F600b", "a?b"},
      {"TwoPairs", u"\U0001F600\U0001F601", "??"},
      {"LoneHighSurrogate", u"a\xD800"s + u"b", "a?b"},
      {"LoneLowSurrogate", u"a\xDC00"s + u"b", "a?b"},
      {"HighSurrogateAtEnd", u"ab\xD83D"s, "ab?"},
      {"ReversedPair", u"\xDC00\xD800"s, "??"},
      {"ZeroUnitStaysZeroByte", u"a\0b"s, "a\0b"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NarrowUtf16ToGbk(c.in), c.out) << c.name;
  }
}

// After a bad trail byte only the lead is replaced and reading resumes at the next byte: 81 20 62
// gives U+FFFD, a space and "b".
TEST(CodePageTest, WideningMakesEachInvalidByteOneReplacement) {
  const struct {
    const char* name;
    std::string in;
    std::u16string out;
  } cases[] = {
      {"LoneLeadAtEnd", "a\x81", u"a\uFFFD"},
      {"ByteFF",
       "\xFF"
       "a",
       u"\uFFFDa"},
      {"LeadThenBadTrail",
       "\x81\x20"
       "b",
       u"\uFFFD b"},
      {"ZeroStays", "a\0"s, u"a\0"s},
      {"Euro", "\x80", u"€"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WidenGbkToUtf16(c.in), c.out) << c.name;
  }
}

TEST(CodePageTest, Utf8ConversionsAreStrict) {
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xE6\x83\x85\xF0\x9F\x98\x80"), u"aé情\U0001F600");
  // The overlong C0 80 gives two marks and the encoded surrogate ED A0 80 three, one for each
  // byte.
  EXPECT_EQ(Utf8ToUtf16("\xC0\x80"
                        "a\xED\xA0\x80"),
            u"\uFFFD\uFFFDa\uFFFD\uFFFD\uFFFD");
  // A three-byte sequence cut off after two bytes gives two marks, not one.
  EXPECT_EQ(Utf8ToUtf16("\xE6\x83"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(u"aé情\U0001F600"), "a\xC3\xA9\xE6\x83\x85\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(u"\xD800"s + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf8ToGbk("霁川 \xF0\x9F\x98\x80"), "\xF6\xAB\xB4\xA8 ?");
  EXPECT_EQ(GbkToUtf8("\xF6\xAB\xB4\xA8\xFF"), "霁川\xEF\xBF\xBD");
}

// The result is a whole code point, so a surrogate pair is joined before it is reported, and a
// lone surrogate is reported as its own value. A real "?" in the input counts as held, which a
// search for "?" in the narrowed text could not tell from a replacement.
TEST(CodePageTest, FirstCodePointGbkLacksFindsTheFirstCharacterThatDoesNotComeBack) {
  const struct {
    const char* name;
    std::u16string in;
    std::optional<char32_t> lacked;
  } cases[] = {
      {"Empty", u"", std::nullopt},
      {"Ascii", u"ip 1.2.3.4 #x", std::nullopt},
      {"GbkChinese", u"霁川 卫星 丂淺", std::nullopt},
      {"EuroSign", u"100€", std::nullopt},
      {"ZeroUnit", u"a\0b"s, std::nullopt},
      {"Korean", u"ab한국", U'\uD55C'},
      {"EmojiPairIsOneCodePoint", u"x\U0001F600", U'\U0001F600'},
      {"FirstOfSeveral", u"霁\u20A9\U0001F600", U'\u20A9'},
      {"LoneHighSurrogate", u"a\xD800"s + u"b", U'\xD800'},
      {"LoneLowSurrogateAtEnd", u"ab\xDC00"s, U'\xDC00'},
      {"QuestionMarkItselfIsHeld", u"a?b", std::nullopt},
      // Not in GBK, though a best fit would give a look-alike.
      {"LatinCapitalAWithGrave", u"\u00C0", U'\u00C0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstCodePointGbkLacks(c.in), c.lacked) << c.name;
  }
}

TEST(CodePageTest, CodePointNameHasAtLeastFourDigits) {
  EXPECT_EQ(CodePointName(U'\u00C0'), "U+00C0");
  EXPECT_EQ(CodePointName(U'\uD55C'), "U+D55C");
  EXPECT_EQ(CodePointName(U'\U0001F600'), "U+1F600");
}

TEST(CodePageTest, LargeTextConvertsInOnePass) {
  std::u16string text;
  // Each round adds five UTF-16 units that narrow to six bytes: two for each Chinese character,
  // one for "a" and one "?" for the surrogate pair.
  for (int i = 0; i < 100000; ++i) text += u"情报a\U0001F600";
  const std::string gbk = NarrowUtf16ToGbk(text);
  EXPECT_EQ(gbk.size(), 100000u * 6);
  EXPECT_EQ(gbk.substr(0, 12),
            "\xC7\xE9\xB1\xA8"
            "a?\xC7\xE9\xB1\xA8"
            "a?");
}

}  // namespace
}  // namespace jichuan
