/*
 * Checks ConvertInteger against a table that pairs each text with the int32_t it must give, or
 * with nullopt when the text must be refused. The rows are instantiated as separate parameterised
 * tests, so a failing text is reported under its own row name and the other rows still run.
 */
#include "fetch/integer_text.h"

#include <gtest/gtest.h>

#include <string>

namespace jichuan {
namespace {

struct Conversion {
  // Becomes part of the gtest name, so it must be unique in the table and hold only letters and
  // digits.
  const char* name;
  const char* text;
  std::optional<int32_t> value;
};

class ConvertIntegerCase : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConvertIntegerCase, ReadsSignedDecimal) {
  EXPECT_EQ(ConvertInteger(GetParam().text), GetParam().value)
      << "text: '" << GetParam().text << "'";
}

// Accepted is one optional sign, then decimal digits up to the end of the text. A leading zero
// does not mean octal: "0200" is 200, not 128. One past the largest value gives nullopt instead of
// wrapping or clamping, and a blank on either side is refused, so callers have to trim first.
INSTANTIATE_TEST_SUITE_P(Table, ConvertIntegerCase,
                         ::testing::Values(Conversion{"Plain", "200", 200},
                                           Conversion{"LeadingZero", "0200", 200},
                                           Conversion{"PlusSign", "+200", 200},
                                           Conversion{"Negative", "-5", -5},
                                           Conversion{"Largest", "2147483647", 2147483647},
                                           Conversion{"Smallest", "-2147483648", INT32_MIN},
                                           Conversion{"OneOverLargest", "2147483648", std::nullopt},
                                           Conversion{"Empty", "", std::nullopt},
                                           Conversion{"PlusAlone", "+", std::nullopt},
                                           Conversion{"MinusAlone", "-", std::nullopt},
                                           Conversion{"TwoSigns", "+-1", std::nullopt},
                                           Conversion{"Letters", "abc", std::nullopt},
                                           Conversion{"TrailingLetter", "20a", std::nullopt},
                                           Conversion{"LeadingBlank", " 200", std::nullopt},
                                           Conversion{"TrailingBlank", "200 ", std::nullopt},
                                           Conversion{"HexPrefix", "0x10", std::nullopt},
                                           Conversion{"DollarPrefix", "$10", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jichuan
