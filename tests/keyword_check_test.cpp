// The check both windows make of the keyword box's text before a search.
#include "desktop/keyword_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "search/code_page.h"

namespace jichuan {
namespace {

using namespace std::string_literals;

// The character the check refuses `box_text` for, or nothing.
std::optional<char32_t> Refused(std::u16string_view box_text) {
  try {
    CheckKeywordSendable(box_text);
  } catch (const UnsendableKeywordFailure& failure) {
    return failure.CodePoint();
  }
  return std::nullopt;
}

TEST(KeywordCheckTest, RefusesTheFirstCharacterGbkCannotHold) {
  const struct {
    const char* name;
    std::u16string box_text;
    std::optional<char32_t> refused;
  } cases[] = {
      {"Empty", u"", std::nullopt},
      {"ChineseAndAscii", u" 西昌 卫星 ip ", std::nullopt},
      {"QuestionMarkTyped", u"a?b", std::nullopt},
      {"IdeographicSpace", u"西昌\u3000卫星", std::nullopt},
      {"KoreanBetweenLetters", u"a한b", U'\uD55C'},
      {"FirstOfTwo", u"\u00C0한", U'\u00C0'},
      {"EmojiIsOneCharacter", u"x\U0001F600", U'\U0001F600'},
      {"LoneSurrogate", u"a\xDC00"s, U'\xDC00'},
      // Not a blank to GBK: trimming would not take it, so it would go out as "?".
      {"NoBreakSpaceOnly", u"\u00A0", U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(Refused(c.box_text), c.refused) << c.name;
}

TEST(KeywordCheckTest, TheBoxShowsTheCharacterInTheWindowsWordsWithOneStop) {
  EXPECT_EQ(GbkToUtf8(ApplyFullStopRule(UnsendableKeywordFailure(U'\uD55C').Message()).View()),
            "关键词中的字符 U+D55C 不在 GBK 编码之内，无法发送给百度，请删去或换用其他字词.");
  EXPECT_TRUE(GbkToUtf8(UnsendableKeywordFailure(U'\U0001F600').Message().View())
                  .starts_with("关键词中的字符 U+1F600 不在"));
}

}  // namespace
}  // namespace jichuan
