/*
 * Checks the rule that adds a full stop to a shown message, and the texts that the basic failure
 * kinds carry.
 */
#include "search/failure.h"

#include <gtest/gtest.h>

#include <string>

namespace jichuan {
namespace {

using namespace std::string_literals;

// The last character's first byte is compared with "." (2E): "/" (2F) gains a full stop, "-" (2D)
// does not. Finding that byte means pairing lead bytes from the start. In 61 81 21 the last
// character begins at 81, so one is added; in 81 81 21 the first two bytes pair up and 21 stands
// alone, so none is.
TEST(FullStopRuleTest, AppendsWhenTheLastCharacterBeginsAboveFullStop) {
  const struct {
    const char* name;
    std::string message;
    std::string shown;
  } cases[] = {
      {"Empty", "", ""},
      {"FullStop", "Connection Closed Gracefully.", "Connection Closed Gracefully."},
      {"Letter", "404 Not Found", "404 Not Found."},
      {"Digit", "200", "200."},
      {"Blank", "Operation would block. ", "Operation would block. "},
      {"CrLf", "Socket Error # 11001\r\n", "Socket Error # 11001\r\n"},
      {"Tab", "a\t", "a\t"},
      {"ClosingParenthesis", "(x)", "(x)"},
      {"Apostrophe", "''", "''"},
      {"Hyphen", "a-", "a-"},
      {"Slash", "a/", "a/."},
      {"ByteFrom0x80", "a\x80", "a\x80."},
      {"DoubleByteWithLowTrail", "a\x81\x40", "a\x81\x40."},
      {"DoubleByteWithTrailBelowFullStop", "a\x81\x21", "a\x81\x21."},
      {"TrailAfterEvenLeadRunIsItsOwnCharacter", "\x81\x81\x21", "\x81\x81\x21"},
      {"ZeroByte", "a\0"s, "a\0"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyFullStopRule(ByteText(c.message)).Bytes(), c.shown) << c.name;
  }
}

// The stored text has no full stop; that is added only when the rule is applied for display.
TEST(FailureTest, KindsCarryTheirTexts) {
  EXPECT_EQ(OutOfMemoryFailure().Message(), ByteText("Out of memory"));
  EXPECT_STREQ(OutOfMemoryFailure().what(), "Out of memory");
  EXPECT_TRUE(SilentFailure().Message().IsEmpty());
}

}  // namespace
}  // namespace jichuan
