// The byte text operations on fuzzer-chosen texts and integers, the integers
// drawn mostly from the edges (INT32_MIN, -1, 0, 1, length - 1, length,
// length + 1, INT32_MAX). Each answer is checked against a plain model of its
// contract; any difference stops the run.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "search/byte_text.h"
#include "search/failure.h"
#include "tests/byte_text_model.h"

namespace {

using jichuan::ByteText;
using jichuan::LeadByteSet;
using jichuan::ModelFindText;
using jichuan::ModelIsTrail;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Calls abort rather than assert, so a difference stops the run in builds with NDEBUG too.
void Check(bool holds) {
  if (!holds) abort();
}

// Draws one of twelve choices: the eleven edges, or any int32_t for the last. Edges may coincide:
// for length 0, length - 1 is -1 and length is 0.
int32_t PickInteger(FuzzedDataProvider& input, int32_t length) {
  const std::array<int32_t, 11> edges = {kMin,   kMin + 1,   -1,       0,    1, length - 1,
                                         length, length + 1, kMax - 1, kMax, 2};
  const size_t choice = input.ConsumeIntegralInRange<size_t>(0, edges.size());
  return choice < edges.size() ? edges[choice] : input.ConsumeIntegral<int32_t>();
}

// Positions count from 1, which leaves 0 for "not found": "b" in "abc" is at offset 1 and gives 2.
// An empty needle gives 0, where string_view::find alone would match at offset 0.
int32_t ModelFindBytes(std::string_view needle, std::string_view text) {
  if (needle.empty() || text.empty() || needle.size() > text.size()) return 0;
  const size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

// An index outside the text deletes nothing, and a count past the end is cut down: for "abcde",
// index 4 and count 10, min(10, 5 - 4 + 1) erases the two bytes "de".
std::string ModelDeleteRange(std::string text, int64_t index, int64_t count) {
  const auto length = static_cast<int64_t>(text.size());
  if (text.empty() || index < 1 || index > length || count <= 0) return text;
  return text.erase(index - 1, std::min(count, length - index + 1));
}

// Unlike in ModelDeleteRange, an index below 1 is raised to 1 and the count is not shortened for
// it: "abc" with index -5 and count 2 gives "ab".
std::string ModelCopyRange(std::string_view text, int64_t index, int64_t count) {
  const auto length = static_cast<int64_t>(text.size());
  if (index > length || count < 1) return {};
  index = std::max<int64_t>(index, 1);
  return std::string(text.substr(index - 1, std::min(count, length - index + 1)));
}

std::string ModelTrim(std::string_view text) {
  // Without the cast, a byte from 0x80 up would be negative where char is signed, and so be
  // trimmed as a blank.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The width is a minimum, and one outside 0 to 16 counts as 0. 10 with 4 digits gives "000A"; -1
// is printed as its 32-bit pattern, "FFFFFFFF", even when 4 digits are asked for.
std::string ModelToHex(int32_t value, int32_t digits) {
  char hex[32];
  const int width = digits >= 0 && digits <= 16 ? digits : 0;
  std::snprintf(hex, sizeof hex, "%0*X", width, static_cast<unsigned>(value));
  return hex;
}

void CheckSearches(const ByteText& needle, const ByteText& text, int32_t position) {
  Check(jichuan::FindBytes(needle, text) == ModelFindBytes(needle.View(), text.View()));
  // Both FindText overloads must agree with the model and each other, with GBK lead bytes and with
  // none. The position goes to IsTrailByte unfiltered, so places outside the text are compared
  // too.
  for (const LeadByteSet* leads : {&LeadByteSet::Gbk(), &LeadByteSet::Empty()}) {
    const int32_t found = jichuan::FindText(needle, text, *leads);
    Check(found == ModelFindText(needle.View(), text.View(), *leads));
    Check(found == jichuan::FindText(needle.View(), text.View(), *leads));
    Check(jichuan::IsTrailByte(text.View(), position, *leads) ==
          ModelIsTrail(text.View(), position, *leads));
  }
}

void CheckCuts(const ByteText& text, int32_t index, int32_t count) {
  ByteText cut = text;
  jichuan::DeleteRange(cut, index, count);
  Check(cut.Bytes() == ModelDeleteRange(text.Bytes(), index, count));
  Check(jichuan::CopyRange(text, index, count).Bytes() ==
        ModelCopyRange(text.View(), index, count));
  // Either outcome must fit the index: a byte for 1 to the length, RangeError for the rest. The &&
  // keeps the model from reading outside the text when ByteAt wrongly returns.
  try {
    const unsigned char b = jichuan::ByteAt(text, index);
    Check(index >= 1 && index <= text.Length() &&
          b == static_cast<unsigned char>(text.View()[index - 1]));
  } catch (const jichuan::RangeError&) {
    Check(index < 1 || index > text.Length());
  }
}

void CheckMaking(const ByteText& a, const ByteText& b, int32_t value, int32_t digits) {
  Check(jichuan::TrimBlanks(a).Bytes() == ModelTrim(a.View()));
  Check(jichuan::ToHex(value, digits).Bytes() == ModelToHex(value, digits));
  Check((a + b).Bytes() == a.Bytes() + b.Bytes());
  // CStr() is read up to the first zero byte, so the expected text is built from the same pointer:
  // "x", a zero byte and "y", joined with "b", give "xb".
  Check((a.CStr() + b).Bytes() == std::string(a.CStr()) + b.Bytes());
  const ByteText one = jichuan::FromByte(static_cast<unsigned char>(value));
  Check(one.Length() == 1 && one.View()[0] == static_cast<char>(value));
  const ByteText converted = jichuan::ConvertUtf8ToAnsi(a);
  // Only an empty input has a fixed answer here; other texts are converted without comparing the
  // result.
  Check(a.Length() != 0 || converted.IsEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const ByteText needle(input.ConsumeRandomLengthString(64));
  const ByteText text(input.ConsumeRandomLengthString());
  // Drawn after the text, because the edges depend on its length.
  const int32_t index = PickInteger(input, text.Length());
  const int32_t count = PickInteger(input, text.Length());

  CheckSearches(needle, text, index);
  CheckCuts(text, index, count);
  // The index and count serve again here, as the value and the digit count.
  CheckMaking(text, needle, index, count);
  return 0;
}
