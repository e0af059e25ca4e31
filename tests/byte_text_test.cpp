/*
 * Tests the byte text functions: searching, character borders, ranges, blanks, case folding, hex
 * and the conversion from UTF-8 to GBK. Tables pin the edge cases by hand, loops go through all
 * byte values, and random texts are compared with plain models, one from the shared model header
 * and one written out below. Two properties run through many tests: positions in a ByteText count
 * from 1 while offsets into a string view count from 0, and a byte that looks like ASCII may be
 * the second half of a GBK character.
 */
#include "search/byte_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/code_page.h"
#include "search/failure.h"
#include "tests/byte_text_model.h"

namespace jichuan {
namespace {

using namespace std::string_literals;

// Takes a std::string so that literals with the s suffix keep their zero bytes; a char pointer
// would end at the first one.
ByteText T(std::string bytes) { return ByteText(std::move(bytes)); }

struct SearchCase {
  const char* name;
  std::string needle;
  std::string text;
  // Both results are positions counted from 1, with 0 for not found. The first search looks at
  // bare bytes, the second stops at zero bytes and skips trail bytes.
  int32_t find_bytes;
  int32_t find_text;
};

class SearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, FindsFirstOccurrence) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(FindBytes(T(c.needle), T(c.text)), c.find_bytes);
  EXPECT_EQ(FindText(T(c.needle), T(c.text)), c.find_text);
}

// In "\x81\x40\x40" the first 0x40 follows one lead byte and is a trail, so the text search goes
// on to position 3. In "\x81\x81<" two leads form a character of their own and "<" at 3 counts. In
// A1 B0 A1 B0 A1 the needle B0 A1 occurs at 2 and 4, after 1 and 3 leads; both runs are odd, so
// the text search gives 0.
INSTANTIATE_TEST_SUITE_P(
    Edges, SearchTest,
    testing::Values(
        SearchCase{"EmptyNeedle", "", "abc", 0, 0}, SearchCase{"EmptyText", "a", "", 0, 0},
        SearchCase{"NeedleLongerThanText", "abcd", "abc", 0, 0},
        SearchCase{"FirstOfTwo", "b", "abcb", 2, 2}, SearchCase{"Absent", "x", "abcb", 0, 0},
        SearchCase{"CaseMatters", "B", "abc", 0, 0}, SearchCase{"WholeText", "abc", "abc", 1, 1},
        SearchCase{"AfterZeroByte", "<", "a\0<"s, 3, 0},
        SearchCase{"NeedleWithZeroIsCutThere", "b\0x"s, "abc", 0, 2},
        SearchCase{"NeedleStartingWithZero", "\0"s, "a\0"s, 2, 0},
        SearchCase{"TextStartingWithZero", "a", "\0a"s, 2, 0},
        SearchCase{"SkipsTrailByte", "\x40", "\x81\x40\x40", 2, 3},
        SearchCase{"AsciiAfterLoneLeadIsTrail", "<", "\x81<a<", 2, 4},
        SearchCase{"EvenLeadRunIsBoundary", "<", "\x81\x81<", 3, 3},
        SearchCase{"OddLeadRunBeforeEveryCandidate", "\xB0\xA1", "\xA1\xB0\xA1\xB0\xA1", 2, 0},
        SearchCase{"TwoByteNeedleOnBoundary", "\xB0\xA1",
                   "\xA1\xB0\xA1"
                   "a\xB0\xA1",
                   2, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// With no lead bytes there are no trail bytes either, so the "<" right after \x81 is found, at 2.
// Zero bytes are kept out because they would end one search and not the other.
TEST(FindTextTest, EmptyLeadSetAgreesWithFindBytesOnTextsWithoutZeros) {
  const std::string text = "\x81<a\x81\x81<b<";
  EXPECT_EQ(FindText(T("<"), T(text), LeadByteSet::Empty()), FindBytes(T("<"), T(text)));
  EXPECT_EQ(FindText(T("b<"), T(text), LeadByteSet::Empty()), FindBytes(T("b<"), T(text)));
}

TEST(FindTextTest, AgreesWithModelOnRandomTextsRichInLeadBytes) {
  // A fixed seed lets a failing round be repeated with the same standard library; the distribution
  // may draw other numbers in another one.
  std::mt19937 random(20261215);
  // Mostly lead bytes and their possible trails, so that long lead runs and candidates on trail
  // bytes come up often. "<a" lets longer needles match as well.
  const std::string pieces[] = {"<", ">", "\x81", "\xB0", "\xA1", "\xFE", "\x40", "\0"s, "a", "<a"};
  const auto random_text = [&](int max_pieces) {
    std::string s;
    const int count = std::uniform_int_distribution<int>(0, max_pieces)(random);
    for (int i = 0; i < count; ++i) s += pieces[random() % std::size(pieces)];
    return s;
  };
  for (int round = 0; round < 5000; ++round) {
    const std::string needle = random_text(3);
    const std::string text = random_text(40);
    ASSERT_EQ(FindText(T(needle), T(text)), ModelFindText(needle, text))
        << "needle " << testing::PrintToString(needle) << " text " << testing::PrintToString(text);
  }
}

TEST(TrailByteTest, MatchesLeadRunParityForEveryByteValue) {
  for (int b = 0; b < 256; ++b) {
    const bool lead = b >= 0x81 && b <= 0xFE;
    // The layout is b x b b y. Positions 2 and 4 each follow a run of one b, since the x ends the
    // run before position 3, and position 5 follows a run of two.
    const std::string text = {static_cast<char>(b), 'x', static_cast<char>(b), static_cast<char>(b),
                              'y'};
    SCOPED_TRACE(b);
    EXPECT_FALSE(IsTrailByte(text, 1));
    EXPECT_EQ(IsTrailByte(text, 2), lead);
    EXPECT_EQ(IsTrailByte(text, 4), lead);
    EXPECT_FALSE(IsTrailByte(text, 5));  // two leads before it: an even run
    EXPECT_FALSE(IsTrailByte(text, 2, LeadByteSet::Empty()));
  }
  EXPECT_FALSE(IsTrailByte("\x81\0"s, 2));  // a zero byte is never a trail byte
}

// Stepping over characters from the front and walking back from a position
// are the same rule: each lands on exactly the offsets that are not trail
// bytes, and a walk cut short at any character start gives the same answer.
TEST(TrailByteTest, SteppingAndWalkingBackAgreeOnTextsRichInLeadBytes) {
  std::mt19937 random(20261216);
  const char bytes[] = {'\x81', '\xFE', '\xB0', '<', 'a', '\x40', '\0'};
  for (int round = 0; round < 2000; ++round) {
    std::string text(std::uniform_int_distribution<size_t>(1, 30)(random), 'a');
    for (char& b : text) b = bytes[random() % std::size(bytes)];
    std::vector<bool> starts(text.size(), false);
    // Marks the first byte of each character. The loop relies on CharacterEnd moving forward by at
    // least one byte.
    for (size_t at = 0; at < text.size(); at = CharacterEnd(text, at)) starts[at] = true;
    for (size_t at = 0; at < text.size(); ++at) {
      SCOPED_TRACE(testing::PrintToString(text) + " at " + std::to_string(at));
      ASSERT_EQ(IsTrailByteAtOffset(text, at), !starts[at]);
      for (size_t floor = 0; floor <= at; ++floor) {
        // A floor inside a character would change the parity. In 81 81 40, offset 2 has two leads
        // before it and is a start, but counted from floor 1 it has one and would be taken for a
        // trail.
        if (!starts[floor]) continue;
        ASSERT_EQ(IsTrailByteAtOffset(text, at, floor), !starts[at]);
      }
    }
  }
  EXPECT_EQ(CharacterEnd("\x81", 0), 1u);  // a lead byte at the end stands alone
}

// A lead byte keeps the byte after it only when GBK allows that byte as a
// trail: the edges of the trail range, and the bytes a writer must still see.
struct WellFormedCase {
  const char* name;
  std::string text;
  // An offset counted from 0; end is the offset just past the character, so 1 here means that the
  // lead byte stands alone.
  size_t offset;
  size_t end;
};

class WellFormedCharacterEndTest : public testing::TestWithParam<WellFormedCase> {};

TEST_P(WellFormedCharacterEndTest, PairsOnlyAllowedTrails) {
  const WellFormedCase& c = GetParam();
  EXPECT_EQ(WellFormedCharacterEnd(c.text, c.offset), c.end);
}

// Trails run from 0x40 to 0xFE without 0x7F. D5 5C pairs, so its second byte is not a backslash.
// After 0x81, the bytes 0x3F, 0x7F, 0xFF, a tab and a zero byte are left to be read as characters
// of their own.
INSTANTIATE_TEST_SUITE_P(AfterLeadByte, WellFormedCharacterEndTest,
                         testing::Values(WellFormedCase{"LowestTrail", "\x81\x40", 0, 2},
                                         WellFormedCase{"BackslashTrail", "\xD5\x5C", 0, 2},
                                         WellFormedCase{"HighestTrail", "\xFE\xFE", 0, 2},
                                         WellFormedCase{"BelowTheTrails", "\x81\x3F", 0, 1},
                                         WellFormedCase{"Delete", "\x81\x7F", 0, 1},
                                         WellFormedCase{"ByteFF", "\x81\xFF", 0, 1},
                                         WellFormedCase{"Tab", "\x81\t", 0, 1},
                                         WellFormedCase{"ZeroByte", "\x81\0"s, 0, 1},
                                         WellFormedCase{"LeadAtTheEnd", "a\x81", 1, 2},
                                         WellFormedCase{"NoLead", "a\x5C", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeadByteSetTest, GbkHoldsExactly0x81To0xFE) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(LeadByteSet::Gbk().Contains(static_cast<unsigned char>(b)), b >= 0x81 && b <= 0xFE)
        << b;
    EXPECT_FALSE(LeadByteSet::Empty().Contains(static_cast<unsigned char>(b)));
  }
}

struct RangeCase {
  const char* name;
  int32_t index;
  int32_t count;
  // What remains of "abcdef" after the deletion; copy is the text CopyRange gives for the same
  // index and count.
  std::string after_delete;
  std::string copy;
};

class RangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeTest, DeleteAndCopyClampOrIgnore) {
  const RangeCase& c = GetParam();
  ByteText text("abcdef");
  DeleteRange(text, c.index, c.count);
  EXPECT_EQ(text.Bytes(), c.after_delete);
  EXPECT_EQ(CopyRange(ByteText("abcdef"), c.index, c.count).Bytes(), c.copy);
}

// The two treat an index below 1 differently: deleting does nothing, while copying starts at 1 and
// keeps the full count, so -5 with 2 gives "ab". A count past the end is cut to what is there: 3
// with 100 covers "cdef". "HugeCount" guards the sum of index and count, as 1 + INT32_MAX does not
// fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(OnAbcdef, RangeTest,
                         testing::Values(RangeCase{"CountZero", 1, 0, "abcdef", ""},
                                         RangeCase{"CountNegative", 1, -1, "abcdef", ""},
                                         RangeCase{"IndexZero", 0, 3, "abcdef", "abc"},
                                         RangeCase{"IndexNegative", -5, 2, "abcdef", "ab"},
                                         RangeCase{"IndexPastEnd", 7, 1, "abcdef", ""},
                                         RangeCase{"CountPastEnd", 3, 100, "ab", "cdef"},
                                         RangeCase{"Middle", 2, 2, "adef", "bc"},
                                         RangeCase{"LastByte", 6, 1, "abcde", "f"},
                                         RangeCase{"FromTailLong", 5, 10, "abcd", "ef"},
                                         RangeCase{"HugeCount", 1, INT32_MAX, "", "abcdef"},
                                         RangeCase{"MostNegativeIndex", INT32_MIN, 3, "abcdef",
                                                   "abc"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RangeTest, EmptyTextStaysEmpty) {
  // Position 1 is already past the end of an empty text.
  ByteText empty;
  DeleteRange(empty, 1, 1);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(CopyRange(empty, 1, 5).IsEmpty());
  EXPECT_TRUE(CopyRange(empty, 0, 5).IsEmpty());
}

TEST(TrimBlanksTest, CutsBytesUpToSpaceAtBothEndsOnly) {
  // Bytes have to be compared unsigned: as a signed char 0x80 is -128, below the space, and would
  // be cut. The same holds for the A1 A1 of the full-width space.
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {" \t\r\n \x01\0"s, ""},
      {" a b ", "a b"},
      {"\0a\0"s, "a"},
      {"\xA1\xA1"
       "a\xA1\xA1",
       "\xA1\xA1"
       "a\xA1\xA1"},  // full-width space stays
      {"\x7F", "\x7F"},
      {"\x80 ", "\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimBlanks(T(c.in)).Bytes(), c.out) << testing::PrintToString(c.in);
  }
}

// Each set against its own model, over every byte: nothing from 0x80 up is
// blank, and the sets differ only below 0x21.
TEST(BlankSetTest, EveryByteAgreesWithModel) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    SCOPED_TRACE(b);
    EXPECT_EQ(IsBlank(byte, BlankSet::kUpToSpace), b <= 0x20);
    EXPECT_EQ(IsBlank(byte, BlankSet::kHttpOptionalWhitespace), b == ' ' || b == '\t');
    EXPECT_EQ(IsBlank(byte, BlankSet::kAsciiWhitespace),
              b == ' ' || b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r');
    // Differs from the ASCII set in the vertical tab alone.
    EXPECT_EQ(IsBlank(byte, BlankSet::kHtmlWhitespace),
              b == ' ' || b == '\t' || b == '\n' || b == '\f' || b == '\r');
  }
}

TEST(BlankSetTest, TrimCutsOnlyTheSetsBytesAtBothEnds) {
  // Cutting stops at the first byte outside the set. In "HttpLeavesLineEnds" the final line feed
  // therefore shields the tab and space before it, and in the first case 0x7F shields 0x1F, which
  // would be cut if it stood last.
  const struct {
    const char* name;
    std::string in;
    BlankSet set;
    std::string out;
  } cases[] = {
      {"UpToSpaceTakesControlBytes", " \x01\0a b\x1F\x7F"s, BlankSet::kUpToSpace, "a b\x1F\x7F"},
      {"HttpLeavesLineEnds", "\t \r\na\t \n", BlankSet::kHttpOptionalWhitespace, "\r\na\t \n"},
      {"AsciiTakesFormFeedAndVerticalTab", "\f\v\r\n a b \t\r", BlankSet::kAsciiWhitespace, "a b"},
      {"AsciiLeavesTheZeroByte", "\0 a \0"s, BlankSet::kAsciiWhitespace, "\0 a \0"s},
      {"FullWidthSpaceStays",
       "\xA1\xA1"
       "a\xA1\xA1 ",
       BlankSet::kAsciiWhitespace,
       "\xA1\xA1"
       "a\xA1\xA1"},
      {"AllBlank", " \t ", BlankSet::kHttpOptionalWhitespace, ""},
      {"Empty", "", BlankSet::kUpToSpace, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimBlanks(std::string_view(c.in), c.set), c.out) << c.name;
  }
}

TEST(BlankSetTest, JoinMakesEachRunOneSpaceInside) {
  // CR, LF, tab, form feed and space between "Big" and "sale" are five blanks and become one
  // space; runs at the ends vanish altogether.
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"RunsOfEveryHtmlBlank", "\n  Big\r\n\t\f sale ", "Big sale"},
      {"VerticalTabIsNoHtmlBlank", "a\vb", "a\vb"},
      {"FullWidthSpaceStays", "a \xA1\xA1 b", "a \xA1\xA1 b"},
      {"AllBlank", " \r\n ", ""},
      {"Empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinBlankRuns(c.in, BlankSet::kHtmlWhitespace), c.out) << c.name;
  }
}

// Bytes left out join the blanks on either side into one run, and at an end
// leave no space behind.
TEST(BlankSetTest, JoinLeavesOutWhatItIsTold) {
  // Tells how many bytes to leave out at an offset: 1 on an escape byte, 0 elsewhere.
  const auto escape = [](std::string_view text, size_t at) { return size_t{text[at] == '\x1B'}; };
  // The spaces on both sides of the escape byte form one run and give one space.
  EXPECT_EQ(JoinBlankRuns("a \x1B b\x1B", BlankSet::kHtmlWhitespace, escape), "a b");
  // An escape byte with no blank beside it leaves no space either, so "a" and "b" meet. The
  // literal is split to keep "b" out of the hex escape.
  EXPECT_EQ(JoinBlankRuns("\x1B a\x1B"
                          "b \x1B",
                          BlankSet::kHtmlWhitespace, escape),
            "ab");
}

// Only A-Z and a-z pair up: "@" and "`", "[" and "{", and GBK bytes that
// differ by 0x20 stay apart.
TEST(IgnoringAsciiCaseTest, EveryPairOfBytesAgreesWithModel) {
  // Setting bit 0x20 turns A-Z into a-z. "@" becomes "`", just below "a", and bytes from 0x80 up
  // stay above "z", so neither counts as a letter.
  const auto is_letter = [](int c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const bool model = a == b || (is_letter(a) && is_letter(b) && (a | 0x20) == (b | 0x20));
      const char x = static_cast<char>(a);
      const char y = static_cast<char>(b);
      // Views of length 1 let the zero byte take part. ASSERT stops at the first wrong pair, since
      // a broken rule could report thousands.
      ASSERT_EQ(EqualsIgnoringAsciiCase({&x, 1}, {&y, 1}), model) << a << " " << b;
    }
  }
}

TEST(IgnoringAsciiCaseTest, WholeTextsAndPrefixes) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("WapPass.Baidu.COM", "wappass.baidu.com"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("close", "closed"));
  EXPECT_TRUE(EqualsIgnoringAsciiCase("", ""));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("HTTPS://a/", "https://"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("https://", "https://"));
  // The text ends inside the prefix, which is no match.
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("http", "https://"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("x", ""));
}

TEST(ByteAtTest, GivesByteInsideAndRaisesOutside) {
  const ByteText text("a\xFF");
  EXPECT_EQ(ByteAt(text, 1), 'a');
  // The value is unsigned: 255, not -1.
  EXPECT_EQ(ByteAt(text, 2), 0xFF);
  // 0 and 3 lie just outside the two bytes; the extremes would show an index check that overflows.
  for (int32_t index : {0, 3, -1, INT32_MIN, INT32_MAX}) {
    EXPECT_THROW(ByteAt(text, index), RangeError) << index;
  }
}

TEST(FromByteTest, EveryByteGivesTextOfLengthOne) {
  // Includes 0, which must give a text of one byte and not an empty one.
  for (int b = 0; b < 256; ++b) {
    const ByteText text = FromByte(static_cast<unsigned char>(b));
    ASSERT_EQ(text.Length(), 1);
    EXPECT_EQ(ByteAt(text, 1), b);
  }
}

TEST(ToHexTest, WritesUnsignedUpperCaseWithPadding) {
  // digits is a minimum width, so -1 with 2 still writes its full 32 bits, FFFFFFFF. Padding works
  // up to 16 digits; a larger width is ignored and not reduced to 16, so 255 with 20 gives "FF".
  // Zero and negative widths add nothing, and the value 0 still writes one digit.
  const struct {
    int32_t value, digits;
    const char* hex;
  } cases[] = {
      {32, 2, "20"},
      {94, 2, "5E"},
      {10, 1, "A"},
      {-1, 2, "FFFFFFFF"},
      {255, 20, "FF"},
      {255, -1, "FF"},
      {0, 0, "0"},
      {0, 3, "000"},
      {1, 16, "0000000000000001"},
      {INT32_MIN, 0, "80000000"},
      {0x7FFFFFFF, 2, "7FFFFFFF"},
      {0xABC, 17, "ABC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHex(c.value, c.digits).Bytes(), c.hex) << c.value << " " << c.digits;
  }
}

TEST(ConcatenationTest, JoinsBytesIncludingZeros) {
  // A zero byte on either side of the seam must not end the text.
  EXPECT_EQ((T("a\0"s) + T("\0b"s)).Bytes(), "a\0\0b"s);
  EXPECT_EQ(("%" + T("20")).Bytes(), "%20");
  EXPECT_EQ(("" + ByteText()).Length(), 0);
}

TEST(ValueSemanticsTest, CopiesAreIndependent) {
  ByteText original("abc");
  ByteText copy = original;
  // Both ways of changing the copy, a deletion and an append, must leave the original's bytes
  // alone.
  DeleteRange(copy, 1, 1);
  copy += "z";
  EXPECT_EQ(original.Bytes(), "abc");
  EXPECT_EQ(copy.Bytes(), "bcz");
  // The byte after the last one is zero, so CStr can go to functions that expect a C string.
  EXPECT_EQ(original.CStr()[original.Length()], '\0');
}

struct ConvertCase {
  const char* name;
  std::string utf8;
  std::string gbk;
};

class ConvertUtf8ToAnsiTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertUtf8ToAnsiTest, DecodesLenientlyAndNarrowsToGbk) {
  EXPECT_EQ(ConvertUtf8ToAnsi(T(GetParam().utf8)).Bytes(), GetParam().gbk);
}

// A broken sequence costs one question mark per byte that starts nothing: the cut-off E4 B8 gives
// two. Overlong forms are decoded as they stand, so C0 AF is "/". F0 80 80 80 is no valid
// four-byte form; its first three bytes read as zero and the last stands alone, giving "\0?". A
// stray continuation byte can itself act as a lead: 80 81 has bit 0x20 clear, reads as two bytes
// and gives 0x01.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertUtf8ToAnsiTest,
    testing::Values(ConvertCase{"Empty", "", ""},
                    ConvertCase{"Ascii", "<h3 class=\"t\">", "<h3 class=\"t\">"},
                    ConvertCase{"ZeroByteStays", "a\0b"s, "a\0b"s},
                    ConvertCase{"Chinese", "霁川商业情报",
                                "\xF6\xAB\xB4\xA8\xC9\xCC\xD2\xB5\xC7\xE9\xB1\xA8"},
                    ConvertCase{"KaoCharacter", "丂", "\x81\x40"},
                    ConvertCase{"FullWidthSpace", "\xE3\x80\x80", "\xA1\xA1"},
                    ConvertCase{"OverlongZero", "\xC0\x80", "\0"s},
                    ConvertCase{"OverlongSlash", "\xC0\xAF", "/"},
                    ConvertCase{"NotInGbkIsQuestionMark", "a\xE2\x82\xA9z", "a?z"},  // won sign
                    ConvertCase{"SurrogateFromThreeBytes", "a\xED\xA0\x80z", "a?z"},
                    ConvertCase{"EmojiIsOneQuestionMark",
                                "a\xF0\x9F\x98\x80"
                                "b",
                                "a?b"},
                    ConvertCase{"LargestCodePoint", "\xF4\x8F\xBF\xBF", "?"},
                    ConvertCase{"MissingContinuation",
                                "x\xC3"
                                "ay",
                                "x?ay"},
                    ConvertCase{"CutOffAtEnd", "ab\xE4\xB8", "ab??"},
                    ConvertCase{"LoneLeadAtEnd", "ab\xC3", "ab?"},
                    ConvertCase{"ThreeByteLeadWithoutAny", "\xE4z", "?z"},
                    // Not a valid four-byte form: the lenient three-byte reading applies.
                    ConvertCase{"F5TakenAsThreeByteLead", "\xF5\x80\x81", "\x82\x75"},  // U+5001,
                    ConvertCase{"F0OverlongAsThreeByteLead", "\xF0\x80\x80\x80", "\0?"s},
                    ConvertCase{"StrayContinuationTwoByteLead", "\x80\x81", "\x01"},
                    ConvertCase{"StrayContinuationThreeByteLead", "\xA0\x80\x80", "\0"s}),
    [](const auto& info) { return std::string(info.param.name); });

// Two three-byte forms of surrogate values that make a valid pair: one
// character, as a four-byte form would be.
TEST(ConvertUtf8ToAnsiTest, SurrogatePairFromThreeByteFormsIsOneCharacter) {
  // ED A0 80 is D800 and ED B0 80 is DC00, together U+10000. GBK cannot hold it, so one question
  // mark is expected, not two.
  EXPECT_EQ(ConvertUtf8ToAnsi(T("a\xED\xA0\x80\xED\xB0\x80z")).Bytes(), "a?z");
}

TEST(ConvertUtf8ToAnsiTest, OneBrokenByteKeepsTheRestOfAPage) {
  std::string page = "<h3 class=\"t\">\xE6\x83\x85\xE6\x8A\xA5</h3>";
  // 0xC3 asks for a continuation byte, but "<" follows. Just the 0xC3 becomes "?", and the tag
  // after it is read from its first byte.
  page += "\xC3";  // one malformed byte
  page += "<h3 class=\"t\">ok</h3>";
  EXPECT_EQ(ConvertUtf8ToAnsi(T(page)).Bytes(),
            "<h3 class=\"t\">\xC7\xE9\xB1\xA8</h3>?<h3 class=\"t\">ok</h3>");
}

// The model: the lenient decoder written out unit by unit, each character
// narrowed on its own.
std::string ModelConvertUtf8ToAnsi(const std::string& s) {
  // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end
  // falls through to the question mark without a length check.
  const auto at = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const auto cont = [&](size_t i) { return (at(i) & 0xC0) == 0x80; };
  std::string out;
  for (size_t i = 0; i < s.size();) {
    // The order of the branches matters. The four-byte one is tried first and refuses overlong and
    // too large values from the first two bytes: F0 8F gives 0xF000, F4 90 gives 0x110000. What it
    // refuses has bit 0x20 set and can still be read as a three-byte form.
    const unsigned b = at(i);
    std::u16string character;
    if (b < 0x80) {
      character = {static_cast<char16_t>(b)};
      i += 1;
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3) &&
               ((b & 7) << 18 | (at(i + 1) & 0x3F) << 12) >= 0x10000 &&
               ((b & 7) << 18 | (at(i + 1) & 0x3F) << 12) <= 0x10FFFF) {
      character = u"\U0001F600";  // any character GBK cannot hold
      i += 4;
    } else if ((b & 0x20) && cont(i + 1) && cont(i + 2)) {
      character = {
          static_cast<char16_t>((b & 0x0F) << 12 | (at(i + 1) & 0x3F) << 6 | (at(i + 2) & 0x3F))};
      i += 3;
    } else if (!(b & 0x20) && cont(i + 1)) {
      character = {static_cast<char16_t>((b & 0x1F) << 6 | (at(i + 1) & 0x3F))};
      i += 2;
    } else {
      // One byte is used up, so the next one is decoded afresh.
      character = u"?";
      i += 1;
    }
    // Two three-byte surrogate forms in a row would give two question marks here, where the
    // conversion gives one. The random pages compared with this model contain high surrogate forms
    // but no low ones, so the two agree.
    out += NarrowUtf16ToGbk(character);
  }
  return out;
}

TEST(ConvertUtf8ToAnsiTest, AgreesWithModelOnRandomPages) {
  std::mt19937 random(7);
  const std::string pieces[] = {
      "情",   "报",   "\xF0\x9F\x98\x80", "\xE2\x82\xA9", "\xC3", "\xE4\xB8", "\x80",
      "\xBF", "\xF5", "\xC0\x80",         "\xED\xA0\x80", "\0"s};
  for (int round = 0; round < 3000; ++round) {
    std::string page;
    const int count = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < count; ++i) {
      // ASCII gaps around 32 bytes are where the conversion splits its work.
      page += std::string(std::uniform_int_distribution<size_t>(0, 40)(random), 'a');
      page += pieces[random() % std::size(pieces)];
    }
    ASSERT_EQ(ConvertUtf8ToAnsi(T(page)).Bytes(), ModelConvertUtf8ToAnsi(page))
        << testing::PrintToString(page);
  }
}

// Pages whose sequences, broken ones and surrogate forms included, straddle
// every piece border: converted in pieces of a few bytes, in a copy or in
// their own storage, they give the bytes of the whole page converted at once.
TEST(ConvertUtf8ToAnsiTest, PieceSizeNeverChangesTheResult) {
  std::mt19937 random(16);
  // Here both surrogate halves appear, because the reference is the conversion itself and not the
  // model.
  const std::string sequences[] = {"情",
                                   "\xF0\x9F\x98\x80",  // four bytes: a surrogate pair
                                   "\xE2\x82\xA9",
                                   "\xC3",      // continuation missing
                                   "\xE4\xB8",  // cut off
                                   "\x80",
                                   "\xF5\x80\x81",
                                   "\xF0\x80\x80\x80",
                                   "\xC0\x80",
                                   "\xED\xA0\x80",  // high surrogate value
                                   "\xED\xB0\x80",  // low surrogate value
                                   "a",
                                   "\0"s};
  for (int round = 0; round < 1500; ++round) {
    std::string page;
    for (int n = std::uniform_int_distribution<int>(0, 16)(random); n > 0; --n) {
      // Gaps of at most two bytes keep the sequences close, so broken ones often touch and run
      // into the next.
      page += std::string(std::uniform_int_distribution<size_t>(0, 2)(random), 'x');
      page += sequences[random() % std::size(sequences)];
    }
    const ByteText source(page);
    // A piece longer than the page means one single step, which serves as the reference; the + 1
    // keeps the size above zero for an empty page.
    const std::string whole = ConvertUtf8ToAnsi(source, page.size() + 1).Bytes();
    // Sizes from 1 to 7 lie below, at and above the four bytes of the longest sequence and the six
    // of a surrogate pair written in two forms.
    for (size_t piece = 1; piece <= 7; ++piece) {
      SCOPED_TRACE(testing::PrintToString(page) + " piece " + std::to_string(piece));
      ASSERT_EQ(ConvertUtf8ToAnsi(source, piece).Bytes(), whole);
      // The temporary can be converted in its own storage, whereas source above has to stay intact
      // for the next round.
      ASSERT_EQ(ConvertUtf8ToAnsi(ByteText(page), piece).Bytes(), whole);
    }
  }
}

TEST(ConvertUtf8ToAnsiTest, EverySingleByteAgreesWithModel) {
  for (int b = 0; b < 256; ++b) {
    const std::string out = ConvertUtf8ToAnsi(T(std::string(1, static_cast<char>(b)))).Bytes();
    // From 0x80 up a byte alone has no continuation after it, whichever kind of lead it is, and
    // gives "?".
    EXPECT_EQ(out, b < 0x80 ? std::string(1, static_cast<char>(b)) : "?") << b;
  }
}

}  // namespace
}  // namespace jichuan
