// Byte text: the system's one text type. Every text inside the system (keyword,
// address, page, titles, URLs, messages) is a run of bytes in the GBK code page.
//
// Positions are 1-based and count bytes, never characters. Index and count
// arguments are signed 32-bit; out-of-range arguments are answered as each
// function states, never with an error, except ByteAt.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "search/code_page.h"

namespace jichuan {

// A length and that many bytes; any byte value may occur, zero included.
// A zero byte always follows the last byte (CStr), so a text can be handed to
// calls that take zero-terminated strings; such calls see only the bytes before
// the first zero. Value semantics: copies are independent.
class ByteText {
 public:
  ByteText() = default;
  // The bytes of a zero-terminated literal, without its terminator.
  ByteText(const char* zero_terminated) : bytes_(zero_terminated) {}  // NOLINT: literals are texts
  explicit ByteText(std::string_view bytes) : bytes_(bytes) {}
  explicit ByteText(std::string&& bytes) : bytes_(std::move(bytes)) {}

  int32_t Length() const { return static_cast<int32_t>(bytes_.size()); }
  bool IsEmpty() const { return bytes_.empty(); }
  std::string_view View() const { return bytes_; }
  const char* CStr() const { return bytes_.c_str(); }
  const std::string& Bytes() const { return bytes_; }
  std::string& MutableBytes() { return bytes_; }

  ByteText& operator+=(const ByteText& tail) {
    bytes_ += tail.bytes_;
    return *this;
  }
  friend bool operator==(const ByteText&, const ByteText&) = default;

 private:
  std::string bytes_;
};

// The bytes of a, then those of b.
ByteText operator+(const ByteText& a, const ByteText& b);
ByteText operator+(const char* a, const ByteText& b);

// The double-byte lead bytes of a code page. Gbk() holds 0x81 to 0xFE, the set
// the whole system uses; Empty() is that of a single-byte code page.
class LeadByteSet {
 public:
  static const LeadByteSet& Gbk();
  static const LeadByteSet& Empty();
  bool Contains(unsigned char b) const { return bits_[b]; }

 private:
  explicit LeadByteSet(std::bitset<256> bits) : bits_(bits) {}
  std::bitset<256> bits_;
};

// The GBK character rules. Every part of the system that looks at characters
// (the searches, the scan, the error box's full stop, the request head, the
// CLI's TSV rows, the widening to UTF-16 on Windows) goes through these.

// Is the 1-based `position` of `text` the trail byte of a double-byte character?
// True when the run of lead bytes standing just before it has odd length. Only
// the bytes before `position` are looked at, so a byte after a lone lead byte
// counts as its trail, even ASCII. False for position 1, for a zero byte, for a
// position outside the text, and always with the empty set.
bool IsTrailByte(std::string_view text, int32_t position,
                 const LeadByteSet& leads = LeadByteSet::Gbk());

// The same test on the 0-based `offset`, for scans that keep offsets: true when
// the run of lead bytes just before it has odd length (a zero byte there is
// judged like any other byte). The walk back stops at `floor`, which must start
// a character: 0, or any offset right after a byte that is not a lead byte
// (such a byte is a whole character or ends one). The answer is the one floor
// 0 gives; the floor only shortens the walk. IsTrailByteAtOffset("\x81<", 1) and
// IsTrailByteAtOffset("ab\x81<", 3, 2) are true; IsTrailByteAtOffset("\x81\x81<", 2) is not.
bool IsTrailByteAtOffset(std::string_view text, size_t offset, size_t floor = 0,
                         const LeadByteSet& leads = LeadByteSet::Gbk());

// Where the character that starts at the 0-based `offset` ends (the offset
// after it): a lead byte takes the byte after it along, whatever that byte is;
// any other byte, and a lead byte at the end, stands alone. Stepping this way
// from 0 (or from any `floor` as above) lands exactly on the offsets that are
// not trail bytes by the test above.
size_t CharacterEnd(std::string_view text, size_t offset,
                    const LeadByteSet& leads = LeadByteSet::Gbk());

// Where the GBK character that starts at the 0-based `offset` ends when only a
// well-formed pair is one character: a lead byte takes the byte after it along
// only when GBK allows that byte as a trail (0x40 to 0xFE but 0x7F); else each
// stands alone. For writers that must see every stray byte:
// "\x81\x5C" steps 2, "\x81\t" and "\x81\x7F" step 1.
size_t WellFormedCharacterEnd(std::string_view text, size_t offset);

// Position of the first byte-exact occurrence of `needle` in `text`, or 0.
// 0 when either is empty or the needle is longer. Zero bytes are ordinary here.
int32_t FindBytes(const ByteText& needle, const ByteText& text);

// Position of the first occurrence of `needle` in `text` that does not start on
// a trail byte, or 0. Both are taken only up to their first zero byte; 0 when
// either is empty or begins with a zero byte.
int32_t FindText(const ByteText& needle, const ByteText& text,
                 const LeadByteSet& leads = LeadByteSet::Gbk());
// The same on raw bytes, for scans that keep offsets instead of copies.
int32_t FindText(std::string_view needle, std::string_view text,
                 const LeadByteSet& leads = LeadByteSet::Gbk());

// Removes `count` bytes from `index` on. Changes nothing when the text is empty,
// index < 1, index > length or count <= 0; a count past the end is cut there.
void DeleteRange(ByteText& text, int32_t index, int32_t count);

// The bytes from `index`, at most `count` of them. Empty when index > length or
// count < 1. An index below 1 becomes 1 without shortening count: CopyRange of
// "abcdef" at -5, 2 gives "ab".
ByteText CopyRange(const ByteText& text, int32_t index, int32_t count);

// The sets of bytes that count as blank, each where the text it trims comes
// from says so. Bytes from 0x80 up are blank in none, so a GBK full-width
// space always stays.
enum class BlankSet {
  // 0x00 to 0x20, the zero byte and every control byte included: the window's
  // rule for keywords and titles (TrimBlanks).
  kUpToSpace,
  // Space and tab: the optional whitespace of HTTP around field values and
  // chunk sizes; CR and LF belong to the line ends there.
  kHttpOptionalWhitespace,
  // Space, tab, LF, VT, FF and CR: the whitespace of ASCII text around a line
  // of a keyword file or an address in a page's markup.
  kAsciiWhitespace,
  // Space, tab, LF, FF and CR: HTML's blanks and line breaks, which a page's
  // text shows as one space.
  kHtmlWhitespace,
};

// Whether `b` belongs to `set`.
bool IsBlank(unsigned char b, BlankSet set);

// `text` without the bytes of `set` at either end; all blank gives the empty
// view. TrimBlanks(" \t\fa b\r\n", BlankSet::kHttpOptionalWhitespace) is "\fa b\r\n".
std::string_view TrimBlanks(std::string_view text, BlankSet set);

// `text` with each run of `set` bytes made one space and none at either end.
// Wherever `left_out_length(text, offset)` answers more than 0, that many
// bytes are left out; they neither end up in the result nor part a run, so
// "a \x1B b" leaving out controls gives "a b". Every set's bytes lie below
// 0x40, so none is ever the trail byte of a GBK character.
//   JoinBlankRuns("\n  Big\r\n sale ", BlankSet::kHtmlWhitespace) -> "Big sale"
template <typename LeftOutLength>
std::string JoinBlankRuns(std::string_view text, BlankSet set, LeftOutLength left_out_length) {
  std::string joined;
  joined.reserve(text.size());
  bool blank_before = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(static_cast<unsigned char>(c), set)) {
      blank_before = !joined.empty();
      continue;
    }
    if (const size_t left_out = left_out_length(text, i); left_out > 0) {
      i += left_out - 1;
      continue;
    }
    if (blank_before) joined += ' ';
    blank_before = false;
    joined += c;
  }
  return joined;
}
std::string JoinBlankRuns(std::string_view text, BlankSet set);

// The text without bytes 0x00 to 0x20 at either end (BlankSet::kUpToSpace).
// Bytes from 0x80 up are never blank, so a GBK full-width space stays. All
// blank gives the empty text.
ByteText TrimBlanks(const ByteText& text);

// Whether `a` and `b` are the same bytes, ASCII letters compared without letter
// case; every other byte, GBK ones included, must match exactly.
//   EqualsIgnoringAsciiCase("WapPass.Baidu.COM", "wappass.baidu.com") -> true
//   EqualsIgnoringAsciiCase("close", "closed") -> false
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// Whether `text` begins with `prefix`, compared as EqualsIgnoringAsciiCase.
//   StartsWithIgnoringAsciiCase("HTTPS://a/", "https://") -> true
//   StartsWithIgnoringAsciiCase("http", "https://") -> false
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

// The byte at `index`; throws RangeError (failure.h) outside 1 to length.
unsigned char ByteAt(const ByteText& text, int32_t index);

// A text of length 1 holding `b`, the zero byte too.
ByteText FromByte(unsigned char b);

// The 32 bits of `value` read unsigned, in upper-case base 16, without prefix:
// -1 gives FFFFFFFF. Zeros are put in front up to `digits` when digits lies
// from 0 to 16; a longer number is never cut.
ByteText ToHex(int32_t value, int32_t digits);

// A UTF-8 page body as GBK byte text. The decoder is lenient: overlong forms
// and surrogate values pass (0xC0 0x80 gives a zero byte); bytes 0xA0-0xBF and
// 0xE0-0xFF lead three-byte sequences, 0x80-0x9F and 0xC0-0xDF two-byte ones,
// except that a well-formed four-byte sequence (0xF0-0xF4, U+10000 to
// U+10FFFF) is one character. Where a continuation byte is missing or wrong,
// the byte that began the sequence becomes one "?" and decoding goes on at the
// next byte. Each decoded character GBK cannot hold becomes one "?".
// Never throws but for exhausted memory; the empty source gives the empty text.
// The result is never longer than the source. The work goes in one pass over
// pieces of at most about `piece_bytes` (ConvertUtf8ToAnsi, code_page.h);
// the piece size never changes the answer.
ByteText ConvertUtf8ToAnsi(const ByteText& source, size_t piece_bytes = kPagePieceBytes);
// The same, converting in the source's own storage: no second page is held.
ByteText ConvertUtf8ToAnsi(ByteText&& source, size_t piece_bytes = kPagePieceBytes);

}  // namespace jichuan
