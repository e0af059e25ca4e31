/*
 * Tests the path of a keyword list from bytes to search: lines in UTF-8 or GBK are read into UTF-8
 * keywords with their line numbers, the list may be cut to begin at a chosen keyword, and a
 * keyword GBK cannot hold is refused. Most tests loop over a table with EXPECT, so a failing row
 * is named and the remaining rows still run. Refusals are compared as whole messages, so changing
 * their wording means changing these tables.
 */
#include "cli/run/keyword_list.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line_failure.h"

namespace jichuan {
namespace {

using namespace std::string_literals;

// The message of the RefusedInputFailure `read` throws, or "" when it throws none.
template <typename Read>
std::string RefusalOf(Read read) {
  // An exception that is not a RefusedInputFailure passes through and fails the test, so the wrong
  // kind of failure is not taken for a refusal.
  try {
    read();
  } catch (const RefusedInputFailure& failure) {
    return failure.Message().Bytes();
  }
  return "";
}

// No file is opened: "a.txt" is just the source name that the expected messages repeat.
std::vector<ListedKeyword> ReadText(const std::string& text, KeywordFileEncoding encoding) {
  std::istringstream in(text);
  return ReadKeywordLines(in, encoding, "a.txt");
}

struct KeywordCase {
  const char* name;
  std::string file;
  std::vector<ListedKeyword> keywords;
};

TEST(ReadKeywordLinesTest, OneKeywordALine) {
  const KeywordCase cases[] = {
      {"LastLineWithoutLineEnd", "a\nb", {{"a", 1}, {"b", 2}}},
      {"CrLf", "霁川\r\n西昌\r\n", {{"霁川", 1}, {"西昌", 2}}},
      {"BlankLinesPassedOver", "\n  \n\t\r\na\n\n", {{"a", 4}}},
      {"CommentsPassedOver",
       "# brands\n  # indented\na # not a comment\n",
       {{"a # not a comment", 3}}},
      {"BlanksAroundTrimmedInsideKept", "  西昌 卫星 \n", {{"西昌 卫星", 1}}},
      {"ByteOrderMarkAtStart", "\xEF\xBB\xBF#x\nkw\n", {{"kw", 2}}},
      {"ByteOrderMarkLaterStays",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {{"a", 1},
        {"\xEF\xBB\xBF"
         "b",
         2}}},
      {"ReplacementCharacterItselfIsUtf8", "a\xEF\xBF\xBD\n", {{"a\xEF\xBF\xBD", 1}}},
      {"FourByteCharacter", "\xF0\x9F\x98\x80\n", {{"\xF0\x9F\x98\x80", 1}}},
  };
  for (const KeywordCase& c : cases) {
    EXPECT_EQ(ReadText(c.file, KeywordFileEncoding::kUtf8), c.keywords) << c.name;
  }
}

TEST(ReadKeywordLinesTest, GbkFileGivesUtf8Keywords) {
  // The keywords come out in UTF-8 whatever the file's encoding. Splitting and trimming must
  // respect two-byte characters, as a trail byte can equal an ASCII character such as the
  // backslash, 5C.
  const KeywordCase cases[] = {
      // 霁 F6AB, 川 B4A8, 卫 CEC0, 星 D0C7.
      {"Chinese", "\xF6\xAB\xB4\xA8\r\n", {{"霁川", 1}}},
      {"CommentsAndBlanks", "# \xF6\xAB\n\n  \xCE\xC0\xD0\xC7 ip \n", {{"卫星 ip", 3}}},
      // 淺 is 9C 5C and 丂 is 81 40: trail bytes that are ASCII stay in their character.
      {"AsciiTrailBytes", "\x9C\x5C\x81\x40\n", {{"淺丂", 1}}},
      {"EuroSign", "\x80 100\n", {{"€ 100", 1}}},
  };
  for (const KeywordCase& c : cases) {
    EXPECT_EQ(ReadText(c.file, KeywordFileEncoding::kGbk), c.keywords) << c.name;
  }
}

struct RefusalCase {
  const char* name;
  std::string file;
  KeywordFileEncoding encoding;
  std::string message;
};

TEST(ReadKeywordLinesTest, RefusesWhatIsNotTextOfItsEncoding) {
  // Ends each "not UTF-8" message; the GBK refusals and "no keyword" do not carry it.
  const std::string gbk_hint = "; for a GBK file give --keywords-encoding gbk.";
  // Bytes are checked before comments and blank lines are dropped, so a bad byte in a comment is
  // refused as well. The UTF-16 rows also hold zero bytes, yet the message names the byte-order
  // mark: that finding comes first. A list without a keyword is a refusal, not an empty result.
  // Texts with \0 need the s suffix, since a plain literal would end at the first zero.
  const RefusalCase cases[] = {
      {"GbkReadAsUtf8", "ip\n\xF6\xAB\xB4\xA8\n", KeywordFileEncoding::kUtf8,
       "jichuan-search: line 2 of a.txt is not UTF-8" + gbk_hint},
      {"BadLineInAComment", "# \xFF\nkw\n", KeywordFileEncoding::kUtf8,
       "jichuan-search: line 1 of a.txt is not UTF-8" + gbk_hint},
      {"CutOffSequenceAtEnd", "a\nb\n\xE6\x83", KeywordFileEncoding::kUtf8,
       "jichuan-search: line 3 of a.txt is not UTF-8" + gbk_hint},
      {"EncodedSurrogate", "\xED\xA0\x80\n", KeywordFileEncoding::kUtf8,
       "jichuan-search: line 1 of a.txt is not UTF-8" + gbk_hint},
      {"Utf16LittleEndian", "\xFF\xFEi\0p\0\n\0"s, KeywordFileEncoding::kUtf8,
       "jichuan-search: line 1 of a.txt is not UTF-8 (it starts with a UTF-16 byte-order mark)" +
           gbk_hint},
      {"Utf16BigEndian", "\xFE\xFF\0i\0p"s, KeywordFileEncoding::kUtf8,
       "jichuan-search: line 1 of a.txt is not UTF-8 (it starts with a UTF-16 byte-order mark)" +
           gbk_hint},
      {"ZeroByte", "a\nb\0c\n"s, KeywordFileEncoding::kUtf8,
       "jichuan-search: line 2 of a.txt is not UTF-8 (it holds a zero byte)" + gbk_hint},
      {"ZeroByteOnABlankLine", "a\n \0\n"s, KeywordFileEncoding::kUtf8,
       "jichuan-search: line 2 of a.txt is not UTF-8 (it holds a zero byte)" + gbk_hint},
      {"Empty", "", KeywordFileEncoding::kUtf8, "jichuan-search: no keyword in a.txt."},
      {"OnlyCommentsAndBlanks", "# a\n\n   \r\n", KeywordFileEncoding::kUtf8,
       "jichuan-search: no keyword in a.txt."},
      {"GbkLoneLeadByte", "\xF6\xAB\n\xB4\n", KeywordFileEncoding::kGbk,
       "jichuan-search: line 2 of a.txt is not GBK text."},
      {"GbkByteFF", "a\n\xFF\n", KeywordFileEncoding::kGbk,
       "jichuan-search: line 2 of a.txt is not GBK text."},
      {"GbkZeroByte", "i\0p\0"s, KeywordFileEncoding::kGbk,
       "jichuan-search: line 1 of a.txt is not GBK text."},
      {"GbkOnlyComments", "# \xF6\xAB\n", KeywordFileEncoding::kGbk,
       "jichuan-search: no keyword in a.txt."},
  };
  for (const RefusalCase& c : cases) {
    const auto read = [&c] { ReadText(c.file, c.encoding); };
    EXPECT_EQ(RefusalOf(read), c.message) << c.name;
  }
}

TEST(ReadKeywordFileTest, DashIsStandardInputAndAMissingFileFails) {
  std::istringstream in("kw\n");
  const std::vector<ListedKeyword> expected = {{"kw", 1}};
  EXPECT_EQ(ReadKeywordFile("-", in, KeywordFileEncoding::kUtf8), expected);
  // For "-" the message must say "standard input", not repeat the dash.
  std::istringstream comments("# only\n");
  const auto read_comments = [&comments] {
    ReadKeywordFile("-", comments, KeywordFileEncoding::kUtf8);
  };
  EXPECT_EQ(RefusalOf(read_comments), "jichuan-search: no keyword in standard input.");
  try {
    ReadKeywordFile("/nonexistent/keywords.txt", in, KeywordFileEncoding::kUtf8);
    // Needed because the catch block, with its check, does not run when nothing is thrown.
    ADD_FAILURE() << "no failure";
  } catch (const CommandLineFailure& failure) {
    EXPECT_NE(failure.Message().Bytes().find("/nonexistent/keywords.txt"), std::string::npos);
  }
}

TEST(KeywordsFromTest, StartsAtTheFirstEqualKeyword) {
  const std::vector<ListedKeyword> list = {{"a", 1}, {"b", 3}, {"c", 4}, {"b", 5}};
  const struct {
    const char* name;
    std::string start_at;
    std::vector<ListedKeyword> keywords;
  } cases[] = {
      {"First", "a", list},
      {"FirstOfTwoEqual", "b", {{"b", 3}, {"c", 4}, {"b", 5}}},
      {"Last", "c", {{"c", 4}, {"b", 5}}},
      {"BlanksAroundTrimmed", " c\t", {{"c", 4}, {"b", 5}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeywordsFrom(list, c.start_at, "a.txt"), c.keywords) << c.name;
  }
}

TEST(KeywordsFromTest, RefusesAKeywordNotInTheList) {
  const std::vector<ListedKeyword> list = {{"ab", 1}};
  const struct {
    const char* name;
    // The match takes the whole keyword and heeds case, so neither "a" nor "AB" finds "ab".
    std::string start_at;
  } cases[] = {{"Absent", "x"}, {"OnlyAPart", "a"}, {"CaseDiffers", "AB"}};
  for (const auto& c : cases) {
    const auto select = [&list, &c] { KeywordsFrom(list, c.start_at, "standard input"); };
    EXPECT_EQ(RefusalOf(select),
              "jichuan-search: --start-at \"" + c.start_at + "\" is no keyword of standard input.")
        << c.name;
  }
}

TEST(RefuseUnsendableKeywordTest, NamesTheKeywordAndTheFirstCharacterGbkLacks) {
  // Only the first character GBK lacks is named: 한 (U+D55C), not the emoji after it. Code points
  // have at least four hex digits, so C0 is shown as U+00C0, while U+1F600 keeps five. Malformed
  // UTF-8 is reported as U+FFFD. An empty place leaves out the parentheses.
  const struct {
    const char* name;
    std::string keyword;
    std::string place;
    std::string message;  // "" for none
  } cases[] = {
      {"Chinese", "霁川 卫星", "", ""},
      {"EuroSign", "€ 100", "", ""},
      {"KoreanAndEmoji", "한국 😀", "",
       "jichuan-search: the keyword \"한국 😀\" holds U+D55C, which GBK does not have."},
      {"EmojiWithItsLine", "ip 😀", "line 3 of a.txt",
       "jichuan-search: the keyword \"ip 😀\" (line 3 of a.txt) holds U+1F600, which GBK does not "
       "have."},
      {"ShortCodePointHasFourDigits", "a\xC3\x80", "",
       "jichuan-search: the keyword \"a\xC3\x80\" holds U+00C0, which GBK does not have."},
      {"MalformedUtf8", "a\xFF", "",
       "jichuan-search: the keyword \"a\xFF\" holds U+FFFD, which GBK does not have."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RefusalOf([&] { RefuseUnsendableKeyword(c.keyword, c.place); }), c.message) << c.name;
  }
  // Gives the form of text that the `place` argument above takes; the keyword itself is not part
  // of it.
  EXPECT_EQ(KeywordPlace({"x", 12}, "standard input"), "line 12 of standard input");
}

}  // namespace
}  // namespace jichuan
