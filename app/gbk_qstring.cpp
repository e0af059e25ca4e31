/*
 * Converts text both ways between GBK and UTF-16.
 */
#include "app/gbk_qstring.h"

#include <string_view>

#include "search/code_page.h"

namespace jichuan {

QString ToDisplayText(const ByteText& gbk) {
  return QString::fromStdU16String(WidenGbkToUtf16(gbk.View()));
}

ByteText FromDisplayText(const QString& text) {
  // The view borrows the string's own buffer without copying, so it holds only while text stays
  // unchanged.
  const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                  static_cast<size_t>(text.size()));
  return ByteText(NarrowUtf16ToGbk(units));
}

}  // namespace jichuan
