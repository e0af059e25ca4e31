// Whole numbers written as text, as the reply's status code and an address's
// port are read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace jichuan {

// The value of an optional "+" or "-" followed by one or more decimal digits
// that fits a signed 32-bit integer. Nothing for any other text: empty, blanks
// anywhere, other characters, or a value out of range.
std::optional<int32_t> ConvertInteger(std::string_view text);

}  // namespace jichuan
