/*
 * Replaces HTML character references with the characters they stand for, in one pass over UTF-8 or
 * over GBK text. Both loops copy bytes until they meet an "&", ask ReferenceAt what it begins,
 * then write that character and jump past the reference, or copy the "&" alone and go on at the
 * next byte. Written output is not read again, so a decoded "&" cannot start a second reference.
 * The GBK loop also copies double-byte characters whole and keeps references whose character GBK
 * lacks.
 */
#include "search/character_references.h"

#include <array>
#include <optional>

#include "search/ascii.h"
#include "search/byte_text.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

struct NamedReference {
  std::string_view name;
  char32_t code_point;
};

// Names are matched exactly, case included. A name added here must have at most 11 bytes, or
// ReferenceAt turns it away before the lookup.
constexpr std::array kNamedReferences{
    NamedReference{"amp", U'&'},         NamedReference{"lt", U'<'},
    NamedReference{"gt", U'>'},          NamedReference{"quot", U'"'},
    NamedReference{"apos", U'\''},       NamedReference{"nbsp", U'\u00A0'},
    NamedReference{"ldquo", U'\u201C'},  NamedReference{"rdquo", U'\u201D'},
    NamedReference{"lsquo", U'\u2018'},  NamedReference{"rsquo", U'\u2019'},
    NamedReference{"mdash", U'\u2014'},  NamedReference{"ndash", U'\u2013'},
    NamedReference{"hellip", U'\u2026'}, NamedReference{"middot", U'\u00B7'},
    NamedReference{"bull", U'\u2022'},   NamedReference{"laquo", U'\u00AB'},
    NamedReference{"raquo", U'\u00BB'},  NamedReference{"copy", U'\u00A9'},
    NamedReference{"reg", U'\u00AE'},    NamedReference{"trade", U'\u2122'},
    NamedReference{"times", U'\u00D7'},  NamedReference{"divide", U'\u00F7'},
    NamedReference{"yen", U'\u00A5'},    NamedReference{"ensp", U'\u2002'},
    NamedReference{"emsp", U'\u2003'},   NamedReference{"thinsp", U'\u2009'},
};

// The longest name plus "#x10FFFF" fits well within this.
constexpr size_t kLongestReference = 12;

constexpr char32_t kReplacement = U'\uFFFD';

bool IsDigit(char c, int base) { return base == 16 ? HexDigitValue(c) >= 0 : IsAsciiDigit(c); }

// "#39" or "#x27" (the text between "&" and ";"), or nothing.
std::optional<char32_t> NumericReference(std::string_view body) {
  // An empty result means "not a reference", so the source text stays; kReplacement means a
  // reference that names no character. "&#;" fails here, "&#x;" at the empty digits below.
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  const bool hex = body[1] == 'x' || body[1] == 'X';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  const int base = hex ? 16 : 10;
  if (digits.empty()) return std::nullopt;
  // Once past 0x10FFFF the value is held, so 32 bits cannot wrap: "&#x100000041;" stops at
  // 0x1000000 and gives U+FFFD, where wrapping would give 0x41, "A".
  uint32_t value = 0;
  for (const char c : digits) {
    if (!IsDigit(c, base)) return std::nullopt;
    // Saturates: a long number names no character either way.
    value = value > 0x10FFFF ? value : value * base + HexDigitValue(c);
  }
  const bool names_a_character =
      value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  return names_a_character ? char32_t(value) : kReplacement;
}

std::optional<char32_t> NamedCodePoint(std::string_view name) {
  for (const NamedReference& named : kNamedReferences) {
    if (named.name == name) return named.code_point;
  }
  return std::nullopt;
}

// The reference starting at text[at] ("&"): its character and length, "&" and
// ";" included.
struct FoundReference {
  char32_t code_point;
  size_t length;
};

std::optional<FoundReference> ReferenceAt(std::string_view text, size_t at) {
  // The nearest ";" may belong to a later reference: in "& b &lt;" the body is " b &lt", which
  // matches no name, so the first "&" stays and the second is tried on its own.
  const size_t end = text.find(';', at + 1);
  if (end == std::string_view::npos || end - at > kLongestReference) return std::nullopt;
  const std::string_view body = text.substr(at + 1, end - at - 1);
  std::optional<char32_t> code_point =
      body.starts_with('#') ? NumericReference(body) : NamedCodePoint(body);
  if (!code_point) return std::nullopt;
  return FoundReference{*code_point, end - at + 1};
}

std::string Utf8Of(char32_t code_point) {
  std::u16string units;
  if (code_point >= 0x10000) {
    // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
    const char32_t offset = code_point - 0x10000;
    units.push_back(char16_t(0xD800 + (offset >> 10)));
    units.push_back(char16_t(0xDC00 + (offset & 0x3FF)));
  } else {
    units.push_back(char16_t(code_point));
  }
  return Utf16ToUtf8(units);
}

// The GBK form of `code_point`, or nothing when GBK lacks it.
std::optional<std::string> GbkOf(char32_t code_point) {
  const std::string utf8 = Utf8Of(code_point);
  // Checked before converting, because narrowing puts "?" for a character GBK cannot hold, and
  // that would replace a readable reference.
  if (FirstCodePointGbkLacks(Utf8ToUtf16(utf8))) return std::nullopt;
  return Utf8ToGbk(utf8);
}

}  // namespace

std::string DecodeCharacterReferences(std::string_view utf8) {
  std::string decoded;
  decoded.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t amp = utf8.find('&', at);
    // Without a further "&", amp is npos and the oversized count is cut at the end, so this copies
    // the whole rest.
    decoded.append(utf8.substr(at, amp - at));
    if (amp == std::string_view::npos) break;
    if (const std::optional<FoundReference> found = ReferenceAt(utf8, amp)) {
      decoded += Utf8Of(found->code_point);
      at = amp + found->length;
    } else {
      decoded += '&';
      at = amp + 1;
    }
  }
  return decoded;
}

std::string DecodeCharacterReferencesInGbk(std::string_view gbk) {
  std::string decoded;
  decoded.reserve(gbk.size());
  size_t at = 0;
  while (at < gbk.size()) {
    const unsigned char byte = static_cast<unsigned char>(gbk[at]);
    // A lead byte takes the next byte along, whatever it is; one at the very end falls through and
    // is copied alone.
    if (LeadByteSet::Gbk().Contains(byte) && at + 1 < gbk.size()) {
      decoded.append(gbk.substr(at, 2));
      at += 2;
      continue;
    }
    std::optional<std::string> replacement;
    std::optional<FoundReference> found;
    // A replacement is set only after found, so found->length can be read below. U+FFFD is not in
    // GBK, so "&#0;" stays as written here.
    if (byte == '&' && (found = ReferenceAt(gbk, at))) replacement = GbkOf(found->code_point);
    if (replacement) {
      decoded += *replacement;
      at += found->length;
    } else {
      decoded += char(byte);
      ++at;
    }
  }
  return decoded;
}

}  // namespace jichuan
