#include "win32/wide_text.h"

#include "search/code_page.h"

namespace jichuan::win32 {

// wchar_t is a UTF-16 unit on Windows: the two string kinds hold the same units.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring WideText(const ByteText& text) {
  const std::u16string units = WidenGbkToUtf16(text.Bytes());
  return std::wstring(units.begin(), units.end());
}

ByteText GbkText(std::wstring_view text) {
  const std::u16string units(text.begin(), text.end());
  return ByteText(NarrowUtf16ToGbk(units));
}

}  // namespace jichuan::win32
