/*
 * Checks, from tables of input and expected output, how character references are decoded in UTF-8
 * text and in GBK text. The GBK table is also written in UTF-8: each row is converted to GBK,
 * decoded, and converted back for the comparison. A last test builds its GBK bytes by hand, to put
 * '&' where it is half of a character.
 */
#include "search/character_references.h"

#include <gtest/gtest.h>

#include "search/code_page.h"

namespace jichuan {
namespace {

struct ReferenceCase {
  const char* name;
  const char* text;
  const char* decoded;
};

// A number that names no character, such as D800 or 110000, gives U+FFFD, while a malformed or
// unknown reference stays as written. The result is not decoded again: `&amp;lt;` ends as `&lt;`.
TEST(DecodeCharacterReferencesTest, NamedAndNumericWithTheirStop) {
  const ReferenceCase cases[] = {
      {"Ampersand", "a &amp; b", "a & b"},
      {"QueryInAnAddress", "http://x/?a=1&amp;b=2", "http://x/?a=1&b=2"},
      {"QuotesAndAngles", "&quot;&lt;b&gt;&quot;", "\"<b>\""},
      {"ApostropheDecimalAndHex", "&#39;x&#x27;&#X27;", "'x''"},
      {"Typographic", "&ldquo;&hellip;&rdquo;", "\u201C\u2026\u201D"},
      {"Chinese", "&#x4E2D;&#25991;", "\u4E2D\u6587"},
      {"BeyondTheBasicPlane", "&#x1F600;", "\U0001F600"},
      {"Zero", "&#0;", "\uFFFD"},
      {"Surrogate", "&#xD800;", "\uFFFD"},
      {"AboveUnicode", "&#x110000;", "\uFFFD"},
      {"LongNumber", "&#99999999;", "\uFFFD"},
      {"WithoutStop", "&amp b", "&amp b"},
      {"UnknownName", "&foo;", "&foo;"},
      {"NameInCapitals", "&AMP;", "&AMP;"},
      {"NoDigits", "&#;&#x;", "&#;&#x;"},
      {"HexDigitInDecimal", "&#1a;", "&#1a;"},
      {"DecodedOnce", "&amp;lt;", "&lt;"},
      {"LoneAmpersands", "& && &;", "& && &;"},
      {"StopTooFar", "&amp                 ;", "&amp                 ;"},
      {"Empty", "", ""},
  };
  for (const ReferenceCase& c : cases) {
    EXPECT_EQ(DecodeCharacterReferences(c.text), c.decoded) << c.name;
  }
}

// A reference GBK cannot hold stays as written, and so does zero, which gives U+FFFD in UTF-8.
TEST(DecodeCharacterReferencesInGbkTest, OnlyWhatGbkHolds) {
  const ReferenceCase cases[] = {
      {"Ampersand", "a &amp; b", "a & b"},
      {"ChineseFromAReference", "&#x4E2D;", "\u4E2D"},
      {"CharacterGbkLacks", "&#x1F600;", "&#x1F600;"},
      {"Korean", "&#xD55C;", "&#xD55C;"},
      {"Zero", "&#0;", "&#0;"},
  };
  for (const ReferenceCase& c : cases) {
    EXPECT_EQ(GbkToUtf8(DecodeCharacterReferencesInGbk(Utf8ToGbk(c.text))), c.decoded) << c.name;
  }
}

TEST(DecodeCharacterReferencesInGbkTest, TrailByteIsNeverAnAmpersand) {
  // 0x81 0x26 is one double-byte character whose trail byte is '&'.
  const std::string text = std::string("\x81&amp;") + "&amp;";
  // The pair 81 26 is stepped over whole, so the `amp;` after it stays; the second `&amp;` becomes
  // `&`.
  EXPECT_EQ(DecodeCharacterReferencesInGbk(text), std::string("\x81&amp;") + "&");
}

}  // namespace
}  // namespace jichuan
