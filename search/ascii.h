// ASCII character tests and hex digits: the one place the system decides
// what an ASCII letter, digit or hex digit is. Bytes from 0x80 up (GBK and
// UTF-8 ones) are never letters or digits here, whatever the C locale says.
#pragma once

namespace jichuan {

// The hex digits in order, for writing a value 0 to 15: kUpperHexDigits[10]
// is 'A', kLowerHexDigits[10] is 'a'.
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// A-Z and a-z.
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// 0-9.
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A-Z, a-z and 0-9.
constexpr bool IsAsciiAlphanumeric(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

// `c` with A-Z made a-z; every other byte as it is.
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of the hex digit `c` of either case, 0 to 15, or -1 when it is none.
//   '7' -> 7, 'b' -> 11, 'F' -> 15, 'g' -> -1
constexpr int HexDigitValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace jichuan
