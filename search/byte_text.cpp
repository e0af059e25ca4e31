#include "search/byte_text.h"

#include <algorithm>
#include <cstring>

#include "search/ascii.h"
#include "search/failure.h"

namespace jichuan {

ByteText operator+(const ByteText& a, const ByteText& b) {
  std::string bytes;
  bytes.reserve(a.View().size() + b.View().size());
  bytes.append(a.View()).append(b.View());
  return ByteText(std::move(bytes));
}

ByteText operator+(const char* a, const ByteText& b) { return ByteText(a) + b; }

const LeadByteSet& LeadByteSet::Gbk() {
  static const LeadByteSet gbk([] {
    std::bitset<256> bits;
    for (int b = 0x81; b <= 0xFE; ++b) bits.set(b);
    return bits;
  }());
  return gbk;
}

const LeadByteSet& LeadByteSet::Empty() {
  static const LeadByteSet empty{std::bitset<256>()};
  return empty;
}

bool IsTrailByte(std::string_view text, int32_t position, const LeadByteSet& leads) {
  if (position < 2 || static_cast<size_t>(position) > text.size()) return false;
  if (text[position - 1] == '\0') return false;
  return IsTrailByteAtOffset(text, static_cast<size_t>(position - 1), 0, leads);
}

bool IsTrailByteAtOffset(std::string_view text, size_t offset, size_t floor,
                         const LeadByteSet& leads) {
  size_t start = offset;
  while (start > floor && leads.Contains(static_cast<unsigned char>(text[start - 1]))) --start;
  return (offset - start) % 2 == 1;
}

size_t CharacterEnd(std::string_view text, size_t offset, const LeadByteSet& leads) {
  const bool pair =
      leads.Contains(static_cast<unsigned char>(text[offset])) && offset + 1 < text.size();
  return offset + (pair ? 2 : 1);
}

size_t WellFormedCharacterEnd(std::string_view text, size_t offset) {
  if (CharacterEnd(text, offset) == offset + 1) return offset + 1;
  const auto trail = static_cast<unsigned char>(text[offset + 1]);
  return offset + (trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2 : 1);
}

namespace {

// Position (0-based) of `needle` in `text` from `from` on, or npos.
size_t FindFrom(std::string_view needle, std::string_view text, size_t from) {
  if (needle.size() > text.size() || from > text.size() - needle.size()) {
    return std::string_view::npos;
  }
#ifdef __GLIBC__
  const void* hit = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  return hit ? static_cast<const char*>(hit) - text.data() : std::string_view::npos;
#else
  return text.find(needle, from);
#endif
}

std::string_view UpToFirstZero(std::string_view bytes) {
  return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

}  // namespace

int32_t FindBytes(const ByteText& needle, const ByteText& text) {
  if (needle.IsEmpty() || text.IsEmpty()) return 0;
  const size_t at = FindFrom(needle.View(), text.View(), 0);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

int32_t FindText(std::string_view needle, std::string_view text, const LeadByteSet& leads) {
  needle = UpToFirstZero(needle);
  text = UpToFirstZero(text);
  if (needle.empty() || text.empty()) return 0;
  // Characters are stepped over from the front, never walked back from a
  // candidate, so long runs of lead bytes cost one pass.
  size_t character = 0;  // a character start at or before each candidate
  for (size_t at = FindFrom(needle, text, 0); at != std::string_view::npos;
       at = FindFrom(needle, text, at + 1)) {
    while (character < at) character = CharacterEnd(text, character, leads);
    if (character == at) return static_cast<int32_t>(at + 1);
  }
  return 0;
}

int32_t FindText(const ByteText& needle, const ByteText& text, const LeadByteSet& leads) {
  return FindText(needle.View(), text.View(), leads);
}

void DeleteRange(ByteText& text, int32_t index, int32_t count) {
  const int32_t length = text.Length();
  if (length == 0 || index < 1 || index > length || count <= 0) return;
  count = std::min(count, length - index + 1);
  text.MutableBytes().erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

ByteText CopyRange(const ByteText& text, int32_t index, int32_t count) {
  const int32_t length = text.Length();
  if (index > length || count < 1) return ByteText();
  index = std::max(index, 1);
  count = std::min(count, length - index + 1);
  return ByteText(text.View().substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool IsBlank(unsigned char b, BlankSet set) {
  switch (set) {
    case BlankSet::kUpToSpace:
      return b <= 0x20;
    case BlankSet::kHttpOptionalWhitespace:
      return b == ' ' || b == '\t';
    case BlankSet::kAsciiWhitespace:
      return b == ' ' || (b >= '\t' && b <= '\r');
    case BlankSet::kHtmlWhitespace:
      return b == ' ' || b == '\t' || b == '\n' || b == '\f' || b == '\r';
  }
  return false;
}

std::string_view TrimBlanks(std::string_view text, BlankSet set) {
  const auto is_blank = [set](char c) { return IsBlank(static_cast<unsigned char>(c), set); };
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string JoinBlankRuns(std::string_view text, BlankSet set) {
  return JoinBlankRuns(text, set, [](std::string_view, size_t) { return size_t{0}; });
}

ByteText TrimBlanks(const ByteText& text) {
  return ByteText(TrimBlanks(text.View(), BlankSet::kUpToSpace));
}

unsigned char ByteAt(const ByteText& text, int32_t index) {
  if (index < 1 || index > text.Length()) throw RangeError();
  return static_cast<unsigned char>(text.View()[static_cast<size_t>(index - 1)]);
}

ByteText FromByte(unsigned char b) { return ByteText(std::string(1, static_cast<char>(b))); }

ByteText ToHex(int32_t value, int32_t digits) {
  uint32_t rest = static_cast<uint32_t>(value);
  std::string hex;
  do {
    hex.insert(hex.begin(), kUpperHexDigits[rest % 16]);
    rest /= 16;
  } while (rest != 0);
  if (digits >= 0 && digits <= 16 && static_cast<int32_t>(hex.size()) < digits) {
    hex.insert(0, static_cast<size_t>(digits) - hex.size(), '0');
  }
  return ByteText(std::move(hex));
}

ByteText ConvertUtf8ToAnsi(const ByteText& source, size_t piece_bytes) {
  std::string gbk(source.View().size(), '\0');
  gbk.resize(ConvertUtf8ToAnsi(source.View(), gbk.data(), piece_bytes));
  return ByteText(std::move(gbk));
}

ByteText ConvertUtf8ToAnsi(ByteText&& source, size_t piece_bytes) {
  std::string& bytes = source.MutableBytes();
  bytes.resize(ConvertUtf8ToAnsi(bytes, bytes.data(), piece_bytes));
  return std::move(source);
}

}  // namespace jichuan
