// Conversions between Unicode and GBK (Windows code page 936), the system's
// code page on every platform: iconv's "CP936" on POSIX, the Windows
// conversion calls on Windows. Each conversion works in bulk, restarting only
// after a character it cannot convert.
#pragma once

#include <string>
#include <string_view>

namespace jichuan {

// UTF-16 units to GBK bytes. Each character GBK cannot represent becomes one
// "?" (0x3F): a valid surrogate pair is one character, a lone surrogate is one
// character. A zero unit stays a zero byte.
std::string NarrowUtf16ToGbk(std::u16string_view units);
// The same, appended to `gbk`.
void AppendNarrowedToGbk(std::u16string_view units, std::string& gbk);

// GBK bytes to UTF-16 units, for display. Each byte that does not start a
// valid GBK character becomes one U+FFFD; decoding goes on at the next byte.
std::u16string WidenGbkToUtf16(std::string_view gbk);

// Strict UTF-8 to UTF-16 (each malformed byte becomes U+FFFD), for texts that
// come from a terminal or a UTF-8 file rather than a page body.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8 (a lone surrogate becomes U+FFFD).
std::string Utf16ToUtf8(std::u16string_view units);

// Shorthands over the above.
inline std::string Utf8ToGbk(std::string_view utf8) { return NarrowUtf16ToGbk(Utf8ToUtf16(utf8)); }
inline std::string GbkToUtf8(std::string_view gbk) { return Utf16ToUtf8(WidenGbkToUtf16(gbk)); }

}  // namespace jichuan
