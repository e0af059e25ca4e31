#include "fetch/integer_text.h"

#include <gtest/gtest.h>

namespace jichuan {
namespace {

struct Conversion {
  const char* text;
  std::optional<int32_t> value;
};

class ConvertIntegerCase : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConvertIntegerCase, ReadsSignedDecimal) {
  EXPECT_EQ(ConvertInteger(GetParam().text), GetParam().value)
      << "text: '" << GetParam().text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertIntegerCase,
    ::testing::Values(Conversion{"200", 200}, Conversion{"0200", 200}, Conversion{"+200", 200},
                      Conversion{"-5", -5}, Conversion{"2147483647", 2147483647},
                      Conversion{"-2147483648", INT32_MIN}, Conversion{"2147483648", std::nullopt},
                      Conversion{"", std::nullopt}, Conversion{"+", std::nullopt},
                      Conversion{"-", std::nullopt}, Conversion{"+-1", std::nullopt},
                      Conversion{"abc", std::nullopt}, Conversion{"20a", std::nullopt},
                      Conversion{" 200", std::nullopt}, Conversion{"200 ", std::nullopt},
                      Conversion{"0x10", std::nullopt}, Conversion{"$10", std::nullopt}));

}  // namespace
}  // namespace jichuan
