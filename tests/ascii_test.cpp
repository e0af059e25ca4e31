#include "search/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace jichuan {
namespace {

// Every byte against the letters, digits and hex digits written out: the
// bytes from 0x80 up, and the neighbours of each range ("@", "[", "`", "{",
// "/", ":", "G", "g"), are none of them.
TEST(AsciiTest, EveryByteAgreesWithTheWrittenOutSets) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const std::string digits = "0123456789";
  const std::string hex = "0123456789abcdef";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    SCOPED_TRACE(b);
    const bool letter = letters.find(c) != std::string::npos;
    const bool digit = digits.find(c) != std::string::npos;
    EXPECT_EQ(IsAsciiLetter(c), letter);
    EXPECT_EQ(IsAsciiDigit(c), digit);
    EXPECT_EQ(IsAsciiAlphanumeric(c), letter || digit);
    const size_t lower_at = letters.find(c);
    EXPECT_EQ(LowerAscii(c),
              lower_at != std::string::npos && lower_at < 26 ? letters[lower_at + 26] : c);
    const size_t hex_at = hex.find(letter ? LowerAscii(c) : c);
    EXPECT_EQ(HexDigitValue(c), hex_at == std::string::npos ? -1 : static_cast<int>(hex_at));
  }
}

TEST(AsciiTest, HexDigitsWriteWhatHexDigitValueReads) {
  for (int value = 0; value < 16; ++value) {
    EXPECT_EQ(HexDigitValue(kUpperHexDigits[value]), value);
    EXPECT_EQ(HexDigitValue(kLowerHexDigits[value]), value);
    EXPECT_EQ(LowerAscii(kUpperHexDigits[value]), kLowerHexDigits[value]);
  }
}

}  // namespace
}  // namespace jichuan
