#include "search/code_page.h"

#include <bit>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <cerrno>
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

constexpr const char* kUtf16Native =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

#endif

}  // namespace

#ifndef _WIN32

namespace {

// ASCII needs no table: GBK holds it unchanged. Pages are mostly markup, so
// only the stretches around non-ASCII text go to the converter, each in one
// call; short ASCII gaps (a tag between two words) stay inside a stretch so
// that calls stay few.
constexpr size_t kAsciiGapThatEndsAStretch = 32;

size_t AsciiRunEnd(std::u16string_view units, size_t at) {
  while (at < units.size() && units[at] < 0x80) ++at;
  return at;
}

size_t StretchEnd(std::u16string_view units, size_t at) {
  size_t ascii_run = 0;
  for (; at < units.size(); ++at) {
    ascii_run = units[at] < 0x80 ? ascii_run + 1 : 0;
    if (ascii_run == kAsciiGapThatEndsAStretch) return at + 1 - ascii_run;
  }
  return at;
}

// Converts one stretch into `out`, which has room for two bytes a unit.
char* NarrowStretch(std::u16string_view stretch, char* out) {
  thread_local Converter converter("CP936", kUtf16Native);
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

}  // namespace

void AppendNarrowedToGbk(std::u16string_view units, std::string& gbk) {
  const size_t start = gbk.size();
  gbk.resize(start + units.size() * 2);  // a GBK character never takes more than two bytes
  char* out = gbk.data() + start;
  size_t at = 0;
  while (at < units.size()) {
    const size_t ascii_end = AsciiRunEnd(units, at);
    for (; at < ascii_end; ++at) *out++ = static_cast<char>(units[at]);
    if (at == units.size()) break;
    const size_t stretch_end = StretchEnd(units, at);
    out = NarrowStretch(units.substr(at, stretch_end - at), out);
    at = stretch_end;
  }
  gbk.resize(static_cast<size_t>(out - gbk.data()));
}

std::string NarrowUtf16ToGbk(std::u16string_view units) {
  std::string gbk;
  AppendNarrowedToGbk(units, gbk);
  return gbk;
}

std::u16string WidenGbkToUtf16(std::string_view gbk) {
  thread_local Converter converter(kUtf16Native, "CP936");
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

std::string NarrowUtf16ToGbk(std::u16string_view units);

void AppendNarrowedToGbk(std::u16string_view units, std::string& gbk) {
  gbk += NarrowUtf16ToGbk(units);
}

std::string NarrowUtf16ToGbk(std::u16string_view units) {
  // The system would write a pair it cannot hold as two default characters;
  // the contract is one "?" per character, so pairs become one "?" first.
  std::wstring wide;
  wide.reserve(units.size());
  for (size_t at = 0; at < units.size(); at += CharacterUnits(units, at)) {
    wide.push_back(CharacterUnits(units, at) == 2 ? L'?' : static_cast<wchar_t>(units[at]));
  }
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                       0, "?", nullptr);
  std::string gbk(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), gbk.data(), size, "?",
                      nullptr);
  return gbk;
}

std::u16string WidenGbkToUtf16(std::string_view gbk) {
  std::u16string units;
  units.reserve(gbk.size());
  size_t at = 0;
  while (at < gbk.size()) {
    // Try a two-byte character first, then one byte; what converts neither
    // way is one U+FFFD.
    wchar_t unit = 0;
    const int width = (at + 1 < gbk.size() && IsDBCSLeadByteEx(936, gbk[at])) ? 2 : 1;
    const int made =
        MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data() + at, width, &unit, 1);
    units.push_back(made == 1 ? static_cast<char16_t>(unit) : kReplacement);
    at += made == 1 ? width : 1;
  }
  return units;
}

#endif

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string units;
  units.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const int extra = lead < 0x80                    ? 0
                      : lead >= 0xC2 && lead <= 0xDF ? 1
                      : lead >= 0xE0 && lead <= 0xEF ? 2
                      : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                     : -1;
    char32_t code = extra == 0   ? lead
                    : extra == 1 ? lead & 0x1F
                    : extra == 2 ? lead & 0x0F
                                 : lead & 0x07;
    int taken = 0;
    while (taken < extra && at + 1 + taken < utf8.size() &&
           (static_cast<unsigned char>(utf8[at + 1 + taken]) & 0xC0) == 0x80) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[at + 1 + taken]) & 0x3F);
      ++taken;
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    const bool valid = extra >= 0 && taken == extra && code >= kSmallest[extra] &&
                       code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      units.push_back(kReplacement);
      ++at;
    } else if (code >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
      at += 4;
    } else {
      units.push_back(static_cast<char16_t>(code));
      at += 1 + extra;
    }
  }
  return units;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string utf8;
  utf8.reserve(units.size() * 3);
  for (size_t at = 0; at < units.size();) {
    char32_t code = units[at];
    if (CharacterUnits(units, at) == 2) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[at + 1] - 0xDC00);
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
