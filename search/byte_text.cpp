#include "search/byte_text.h"

#include <algorithm>
#include <cstring>

#include "search/code_page.h"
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
  size_t run = 0;
  for (size_t i = position - 1; i > 0 && leads.Contains(static_cast<unsigned char>(text[i - 1]));
       --i) {
    ++run;
  }
  return run % 2 == 1;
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
  // The lead-byte run before each candidate is carried forward rather than
  // counted backwards from it, so long runs of lead bytes cost one pass.
  size_t counted = 0;  // bytes before this offset are folded into `run`
  size_t run = 0;      // lead bytes standing just before `counted`
  for (size_t at = FindFrom(needle, text, 0); at != std::string_view::npos;
       at = FindFrom(needle, text, at + 1)) {
    for (; counted < at; ++counted) {
      run = leads.Contains(static_cast<unsigned char>(text[counted])) ? run + 1 : 0;
    }
    if (run % 2 == 0) return static_cast<int32_t>(at + 1);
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

ByteText TrimBlanks(const ByteText& text) {
  const auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  const std::string_view bytes = text.View();
  const auto first = std::find_if_not(bytes.begin(), bytes.end(), is_blank);
  if (first == bytes.end()) return ByteText();
  const auto last = std::find_if_not(bytes.rbegin(), bytes.rend(), is_blank).base();
  return ByteText(std::string_view(&*first, static_cast<size_t>(last - first)));
}

unsigned char ByteAt(const ByteText& text, int32_t index) {
  if (index < 1 || index > text.Length()) throw RangeError();
  return static_cast<unsigned char>(text.View()[static_cast<size_t>(index - 1)]);
}

ByteText FromByte(unsigned char b) { return ByteText(std::string(1, static_cast<char>(b))); }

ByteText ToHex(int32_t value, int32_t digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  uint32_t rest = static_cast<uint32_t>(value);
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[rest % 16]);
    rest /= 16;
  } while (rest != 0);
  if (digits >= 0 && digits <= 16 && static_cast<int32_t>(hex.size()) < digits) {
    hex.insert(0, static_cast<size_t>(digits) - hex.size(), '0');
  }
  return ByteText(std::move(hex));
}

}  // namespace jichuan

namespace jichuan {
namespace {

bool IsContinuation(std::string_view bytes, size_t at) {
  return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
}

unsigned Low6(std::string_view bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) & 0x3F;
}

// A well-formed four-byte sequence at `at` (U+10000 to U+10FFFF), appended as
// a surrogate pair; false when there is none.
bool TakeFourByteSequence(std::string_view bytes, size_t at, std::u16string& units) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0xF0 || lead > 0xF4 || !IsContinuation(bytes, at + 1) ||
      !IsContinuation(bytes, at + 2) || !IsContinuation(bytes, at + 3)) {
    return false;
  }
  const char32_t code = ((lead & 0x07u) << 18) | (Low6(bytes, at + 1) << 12) |
                        (Low6(bytes, at + 2) << 6) | Low6(bytes, at + 3);
  if (code < 0x10000 || code > 0x10FFFF) return false;
  units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
  units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
  return true;
}

// Decodes lenient UTF-8 into 16-bit units, appended to `units`.
void DecodePageUtf8(std::string_view bytes, std::u16string& units) {
  size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      units.push_back(lead);
      ++at;
      continue;
    }
    if (TakeFourByteSequence(bytes, at, units)) {
      at += 4;
      continue;
    }
    unsigned value = lead & 0x3Fu;
    size_t next = at + 1;
    const bool three_bytes = (value & 0x20u) != 0;
    if (three_bytes && IsContinuation(bytes, next)) value = (value << 6) | Low6(bytes, next++);
    if ((three_bytes && next == at + 1) || !IsContinuation(bytes, next)) {
      // A broken sequence costs its first byte only: the rest of the page stays.
      units.push_back(u'?');
      ++at;
      continue;
    }
    units.push_back(static_cast<char16_t>(((value << 6) | Low6(bytes, next)) & 0xFFFF));
    at = next + 1;
  }
}

// Where the next run of `kAsciiRun` ASCII bytes from `at` on begins, or the end.
// Such a run never belongs to a multi-byte sequence, so the bytes before it
// decode the same alone as within the whole page.
constexpr size_t kAsciiRun = 32;

size_t NextLongAsciiRun(std::string_view bytes, size_t at) {
  size_t run = 0;
  for (; at < bytes.size(); ++at) {
    run = static_cast<unsigned char>(bytes[at]) < 0x80 ? run + 1 : 0;
    if (run == kAsciiRun) return at + 1 - run;
  }
  return at;
}

size_t AsciiEnd(std::string_view bytes, size_t at) {
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

}  // namespace

ByteText ConvertUtf8ToAnsi(const ByteText& source) {
  // ASCII is the same in GBK and passes straight through; only the stretches
  // with other bytes are decoded and narrowed. The result is never longer
  // than the source.
  const std::string_view bytes = source.View();
  std::string gbk;
  gbk.reserve(bytes.size());
  std::u16string units;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t ascii_end = AsciiEnd(bytes, at);
    gbk.append(bytes.substr(at, ascii_end - at));
    if (ascii_end == bytes.size()) break;
    const size_t stretch_end = NextLongAsciiRun(bytes, ascii_end);
    units.clear();
    DecodePageUtf8(bytes.substr(ascii_end, stretch_end - ascii_end), units);
    AppendNarrowedToGbk(units, gbk);
    at = stretch_end;
  }
  return ByteText(std::move(gbk));
}

}  // namespace jichuan
