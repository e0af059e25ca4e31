#include "search/code_page.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <type_traits>

#ifdef _WIN32
#include <windows.h>

#include "search/byte_text.h"
#else
#include <iconv.h>
#endif

namespace jichuan {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// How many units the character at `units[at]` takes: a valid pair is one
// character of two units, anything else one unit.
size_t CharacterUnits(std::u16string_view units, size_t at) {
  return IsHighSurrogate(units[at]) && at + 1 < units.size() && IsLowSurrogate(units[at + 1]) ? 2
                                                                                              : 1;
}

// The code point of a valid surrogate pair.
char32_t PairCodePoint(char16_t high, char16_t low) {
  return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

// ---- ASCII stretches, of bytes and of units alike ----

// Pages are mostly markup: ASCII, the same in GBK. Only the stretches around
// other text need the converter; short ASCII gaps (a tag between two words)
// stay inside a stretch so that converter calls stay few.
constexpr size_t kAsciiGapThatEndsAStretch = 32;

template <typename Unit>
bool IsAscii(Unit unit) {
  return static_cast<std::make_unsigned_t<Unit>>(unit) < 0x80;
}

template <typename Unit>
size_t AsciiEnd(std::basic_string_view<Unit> text, size_t at) {
  while (at < text.size() && IsAscii(text[at])) ++at;
  return at;
}

// Where the stretch from `at` ends: where the next run of
// kAsciiGapThatEndsAStretch ASCII units begins, or at `limit`.
template <typename Unit>
size_t StretchEnd(std::basic_string_view<Unit> text, size_t at, size_t limit) {
  size_t ascii_run = 0;
  for (; at < limit; ++at) {
    ascii_run = IsAscii(text[at]) ? ascii_run + 1 : 0;
    if (ascii_run == kAsciiGapThatEndsAStretch) return at + 1 - ascii_run;
  }
  return limit;
}

// ---- Reading UTF-8 ----

// The strict rules of a terminal or file text, or the lenient ones of a page
// body (ConvertUtf8ToAnsi, byte_text.h).
enum class Utf8Rules { kStrict, kLenientPage };

struct Utf8Sequence {
  char32_t code;
  size_t length;  // 0: malformed
};
constexpr Utf8Sequence kMalformed{0, 0};

bool IsContinuation(std::string_view bytes, size_t at) {
  return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
}

// Folds up to `count` continuation bytes after `at` into `code`; gives how
// many there were.
size_t TakeContinuations(std::string_view bytes, size_t at, size_t count, char32_t& code) {
  size_t taken = 0;
  for (; taken < count && IsContinuation(bytes, at + 1 + taken); ++taken) {
    code = (code << 6) | (static_cast<unsigned char>(bytes[at + 1 + taken]) & 0x3Fu);
  }
  return taken;
}

// A well-formed four-byte sequence (U+10000 to U+10FFFF): one character under
// both rules.
Utf8Sequence ReadFourBytes(std::string_view bytes, size_t at, unsigned char lead) {
  if (lead < 0xF0 || lead > 0xF4) return kMalformed;
  char32_t code = lead & 0x07u;
  if (TakeContinuations(bytes, at, 3, code) != 3 || code < 0x10000 || code > 0x10FFFF) {
    return kMalformed;
  }
  return {code, 4};
}

// Two or three bytes, neither overlong nor a surrogate value.
Utf8Sequence ReadStrict(std::string_view bytes, size_t at, unsigned char lead) {
  const size_t extra = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2 : 0;
  if (extra == 0) return kMalformed;
  char32_t code = lead & (extra == 1 ? 0x1Fu : 0x0Fu);
  if (TakeContinuations(bytes, at, extra, code) != extra) return kMalformed;
  if (code < (extra == 1 ? 0x80u : 0x800u) || (code >= 0xD800 && code <= 0xDFFF)) {
    return kMalformed;
  }
  return {code, extra + 1};
}

// Any byte from 0x80 leads: with bit 0x20 set (0xA0-0xBF, 0xE0-0xFF) three
// bytes, else two. Only the continuation bytes are checked; the code keeps its
// low 16 bits.
Utf8Sequence ReadLenient(std::string_view bytes, size_t at, unsigned char lead) {
  const size_t extra = (lead & 0x20u) != 0 ? 2 : 1;
  char32_t code = lead & (extra == 2 ? 0x0Fu : 0x1Fu);
  if (TakeContinuations(bytes, at, extra, code) != extra) return kMalformed;
  return {code, extra + 1};
}

void AppendCode(char32_t code, std::u16string& units) {
  if (code < 0x10000) {
    units.push_back(static_cast<char16_t>(code));
    return;
  }
  units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
  units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
}

// Decodes the characters that start from `at` up to `limit`, appended to
// `units`; a character's continuation bytes may lie past `limit`. A malformed
// sequence costs its first byte only: U+FFFD under the strict rules, "?" under
// the page's. Gives where the next character starts.
size_t DecodeUtf8(std::string_view bytes, size_t at, size_t limit, Utf8Rules rules,
                  std::u16string& units) {
  while (at < limit) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      units.push_back(lead);
      ++at;
      continue;
    }
    Utf8Sequence sequence = ReadFourBytes(bytes, at, lead);
    if (sequence.length == 0) {
      sequence =
          rules == Utf8Rules::kStrict ? ReadStrict(bytes, at, lead) : ReadLenient(bytes, at, lead);
    }
    if (sequence.length == 0) {
      units.push_back(rules == Utf8Rules::kStrict ? kReplacement : u'?');
      ++at;
      continue;
    }
    AppendCode(sequence.code, units);
    at += sequence.length;
  }
  return at;
}

// One piece of a page: the characters that start from `at` up to `limit`. The
// lenient rules let two three-byte sequences give a surrogate pair, which
// narrows as one character; so a piece that ends in a high surrogate takes the
// next character too, unless that one ends in a high surrogate as well (two
// high surrogates in a row never pair, so the piece may end between them).
size_t DecodePagePiece(std::string_view bytes, size_t at, size_t limit, std::u16string& units) {
  size_t end = DecodeUtf8(bytes, at, limit, Utf8Rules::kLenientPage, units);
  if (end == bytes.size() || units.empty() || !IsHighSurrogate(units.back())) return end;
  const size_t held = units.size();
  const size_t after_next = DecodeUtf8(bytes, end, end + 1, Utf8Rules::kLenientPage, units);
  if (IsHighSurrogate(units.back())) {
    units.resize(held);
    return end;
  }
  return after_next;
}

// ---- Narrowing: the one platform-specific step ----

#ifndef _WIN32

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much of `in` as it can into `out`. Returns false and leaves
  // `in` at the offending input when a character cannot be converted or is
  // cut off by the end.
  bool Convert(const char*& in, size_t& in_left, char*& out, size_t& out_left) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return iconv(cd_, const_cast<char**>(&in), &in_left, &out, &out_left) !=
           static_cast<size_t>(-1);
  }

 private:
  iconv_t cd_;
};

// Units as UCS-2, which the C library converts itself, where UTF-16 needs a
// module loaded first. GBK holds no character beyond the first 65536, so its
// UTF-16 is its UCS-2; and UCS-2 refuses a surrogate as UTF-16 refuses a pair
// GBK cannot hold or a lone surrogate, so narrowing gives the same "?"s.
constexpr const char* kUcs2Native =
    std::endian::native == std::endian::little ? "UCS-2LE" : "UCS-2BE";

// Narrows one stretch into `out`, which has room for two bytes a unit; gives
// the end of what it wrote.
char* NarrowStretch(std::u16string_view stretch, char* out) {
  thread_local Converter converter("CP936", kUcs2Native);
  const char* in = reinterpret_cast<const char*>(stretch.data());
  size_t in_left = stretch.size() * sizeof(char16_t);
  size_t out_left = stretch.size() * 2;
  while (!converter.Convert(in, in_left, out, out_left)) {
    // The character GBK cannot hold (or a lone surrogate) becomes one "?".
    const size_t at = stretch.size() - in_left / sizeof(char16_t);
    const size_t skip = CharacterUnits(stretch, at);
    *out++ = '?';
    --out_left;
    in += skip * sizeof(char16_t);
    in_left -= skip * sizeof(char16_t);
  }
  return out;
}

#else

char* NarrowStretch(std::u16string_view stretch, char* out) {
  // The system would write a pair it cannot hold as two default characters;
  // the contract is one "?" per character, so pairs become one "?" first.
  std::wstring wide;
  wide.reserve(stretch.size());
  for (size_t at = 0; at < stretch.size(); at += CharacterUnits(stretch, at)) {
    wide.push_back(CharacterUnits(stretch, at) == 2 ? L'?' : static_cast<wchar_t>(stretch[at]));
  }
  if (wide.empty()) return out;
  // Code page 936 by name: the ANSI code page need not be GBK. Flags 0 keep
  // the system's best fit, so the window narrows as other programs there do.
  const int written = WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), out,
                                          static_cast<int>(stretch.size() * 2), "?", nullptr);
  return out + written;
}

#endif

// Narrows `units` into `out`, which has room for two bytes a unit; gives the
// end of what it wrote. ASCII is copied; the rest goes to the converter.
char* NarrowUnits(std::u16string_view units, char* out) {
  size_t at = 0;
  while (at < units.size()) {
    const size_t ascii_end = AsciiEnd(units, at);
    for (; at < ascii_end; ++at) *out++ = static_cast<char>(units[at]);
    if (at == units.size()) break;
    const size_t stretch_end = StretchEnd(units, at, units.size());
    out = NarrowStretch(units.substr(at, stretch_end - at), out);
    at = stretch_end;
  }
  return out;
}

}  // namespace

std::string NarrowUtf16ToGbk(std::u16string_view units) {
  std::string gbk(units.size() * 2, '\0');  // a GBK character never takes more than two bytes
  gbk.resize(static_cast<size_t>(NarrowUnits(units, gbk.data()) - gbk.data()));
  return gbk;
}

size_t ConvertUtf8ToAnsi(std::string_view source, char* out, size_t piece_bytes) {
  piece_bytes = std::max<size_t>(piece_bytes, 1);
  // Both buffers grow to the longest stretch only: a page's stretches of text
  // are mostly far shorter than a piece.
  std::u16string units;
  std::string narrowed;
  size_t read = 0;
  size_t written = 0;
  while (read < source.size()) {
    const size_t ascii_end = AsciiEnd(source, read);
    if (out + written != source.data() + read) {
      std::memmove(out + written, source.data() + read, ascii_end - read);
    }
    written += ascii_end - read;
    read = ascii_end;
    if (read == source.size()) break;
    const size_t piece_end =
        source.size() - read > piece_bytes ? read + piece_bytes : source.size();
    units.clear();
    read = DecodePagePiece(source, read, StretchEnd(source, read, piece_end), units);
    if (narrowed.size() < units.size() * 2) narrowed.resize(units.size() * 2);
    const size_t length =
        static_cast<size_t>(NarrowUnits(units, narrowed.data()) - narrowed.data());
    std::memcpy(out + written, narrowed.data(), length);
    written += length;
  }
  return written;
}

#ifndef _WIN32

std::u16string WidenGbkToUtf16(std::string_view gbk) {
  thread_local Converter converter(kUcs2Native, "CP936");
  std::u16string units(gbk.size(), u'\0');  // one unit per byte at the most
  const char* in = gbk.data();
  size_t in_left = gbk.size();
  char* out = reinterpret_cast<char*>(units.data());
  size_t out_left = units.size() * sizeof(char16_t);
  while (!converter.Convert(in, in_left, out, out_left)) {
    *reinterpret_cast<char16_t*>(out) = kReplacement;
    out += sizeof(char16_t);
    out_left -= sizeof(char16_t);
    ++in;
    --in_left;
  }
  units.resize(units.size() - out_left / sizeof(char16_t));
  return units;
}

#else

std::u16string WidenGbkToUtf16(std::string_view gbk) {
  std::u16string units;
  units.reserve(gbk.size());
  size_t at = 0;
  while (at < gbk.size()) {
    // Try a two-byte character first, then one byte; what converts neither
    // way is one U+FFFD.
    wchar_t unit = 0;
    const int width = static_cast<int>(CharacterEnd(gbk, at) - at);
    const int made =
        MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data() + at, width, &unit, 1);
    units.push_back(made == 1 ? static_cast<char16_t>(unit) : kReplacement);
    at += made == 1 ? width : 1;
  }
  return units;
}

#endif

std::optional<char32_t> FirstCodePointGbkLacks(std::u16string_view units) {
  // Most texts come back whole; only then is it worth going character by character.
  if (WidenGbkToUtf16(NarrowUtf16ToGbk(units)) == units) return std::nullopt;
  for (size_t at = 0; at < units.size();) {
    const size_t length = CharacterUnits(units, at);
    const std::u16string_view character = units.substr(at, length);
    if (WidenGbkToUtf16(NarrowUtf16ToGbk(character)) != character) {
      return length == 2 ? PairCodePoint(units[at], units[at + 1]) : char32_t{units[at]};
    }
    at += length;
  }
  return std::nullopt;
}

std::string CodePointName(char32_t code) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  return name;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string units;
  units.reserve(utf8.size());
  DecodeUtf8(utf8, 0, utf8.size(), Utf8Rules::kStrict, units);
  return units;
}

std::string GbkToUtf8(std::string_view gbk) {
  if (AsciiEnd(gbk, 0) == gbk.size()) return std::string(gbk);
  return Utf16ToUtf8(WidenGbkToUtf16(gbk));
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string utf8;
  utf8.reserve(units.size() * 3);
  for (size_t at = 0; at < units.size();) {
    char32_t code = units[at];
    if (CharacterUnits(units, at) == 2) {
      code = PairCodePoint(units[at], units[at + 1]);
      at += 2;
    } else {
      if (IsHighSurrogate(units[at]) || IsLowSurrogate(units[at])) code = kReplacement;
      at += 1;
    }
    if (code < 0x80) {
      utf8.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xF0 | (code >> 18)));
      utf8.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return utf8;
}

}  // namespace jichuan
