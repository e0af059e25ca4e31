// Conversions between Unicode and GBK (Windows code page 936), the system's
// code page on every platform: iconv's "CP936" on POSIX, the Windows
// conversion calls on Windows. ASCII, which GBK holds unchanged, passes
// straight through; the stretches around other text go to the platform's
// converter in bulk, restarting only after a character it cannot convert.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jichuan {

// UTF-16 units to GBK bytes. Each character GBK cannot represent becomes one
// "?" (0x3F): a valid surrogate pair is one character, a lone surrogate is one
// character. A zero unit stays a zero byte. On Windows the system's best fit
// comes first, as in any program of that system: "À" gives GBK's "à"
// (0xA8 0xA4) there, "?" elsewhere.
std::string NarrowUtf16ToGbk(std::u16string_view units);

// GBK bytes to UTF-16 units, for display. Each byte that does not start a
// valid GBK character becomes one U+FFFD; decoding goes on at the next byte.
std::u16string WidenGbkToUtf16(std::string_view gbk);

// The first character of `units` that GBK cannot hold, as its code point:
// the first whose GBK form does not widen back to it (so the system's best
// fit counts as not holding it). A valid surrogate pair is one character,
// given as the pair's code point; a lone surrogate is given as itself.
// Nothing when every character comes back.
//   u"霁川 ip €" -> nothing;  u"a한국" -> U+D55C;  u"\U0001F600" -> U+1F600;
//   a lone u'\xD800' -> U+D800
std::optional<char32_t> FirstCodePointGbkLacks(std::u16string_view units);

// How a refusal names a character: "U+" and at least four upper-case hex digits.
//   U+D55C -> "U+D55C";  U+C0 -> "U+00C0";  U+1F600 -> "U+1F600"
std::string CodePointName(char32_t code);

// Strict UTF-8 to UTF-16 (each malformed byte becomes U+FFFD), for texts that
// come from a terminal or a UTF-8 file rather than a page body.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8 (a lone surrogate becomes U+FFFD).
std::string Utf16ToUtf8(std::u16string_view units);

// Shorthands over the above.
inline std::string Utf8ToGbk(std::string_view utf8) { return NarrowUtf16ToGbk(Utf8ToUtf16(utf8)); }
// ASCII is the same in both and is copied as it is.
std::string GbkToUtf8(std::string_view gbk);

// How much of a page body is decoded to UTF-16 at a time: 64 KiB of UTF-8.
inline constexpr size_t kPagePieceBytes = 64 * 1024;

// A UTF-8 page body to GBK by the lenient page rules (ConvertUtf8ToAnsi,
// byte_text.h), written to `out`; gives the number of bytes written, never
// more than source.size(). `out` either has room for source.size() bytes or is
// source.data() itself: each character's GBK form is no longer than its UTF-8
// form, so the writing never overtakes the reading and a body can be converted
// in its own storage.
// One pass: ASCII is moved as it is; each stretch of other bytes is decoded,
// at most `piece_bytes` (at least 1) plus the rest of the sequence under way at
// a time, into one reused UTF-16 buffer and narrowed from there. A piece never
// ends inside a sequence and every malformed-sequence rule looks at the whole
// source, so the piece size never changes the result: ConvertUtf8ToAnsi
// with piece 1 gives the same bytes as with piece source.size().
size_t ConvertUtf8ToAnsi(std::string_view source, char* out, size_t piece_bytes = kPagePieceBytes);

}  // namespace jichuan
