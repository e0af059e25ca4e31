// Where the window's texts cross to the system: inside they are GBK byte text,
// the system takes and gives UTF-16 through its wide ("W") calls, so the window
// reads right whatever the system's own code page is.
#pragma once

#include <string>
#include <string_view>

#include "search/byte_text.h"

namespace jichuan::win32 {

// `text` as the system's wide calls take it. A byte that does not start a
// valid GBK character becomes U+FFFD (WidenGbkToUtf16).
//   "\xCE\xF7\xB2\xFD" (西昌) -> L"西昌";  "URL" -> L"URL";  "" -> L""
std::wstring WideText(const ByteText& text);

// A text the system gave back, as GBK byte text. A character GBK cannot hold
// becomes "?" (NarrowUtf16ToGbk).
//   L"西昌" -> "\xCE\xF7\xB2\xFD";  L"ก" (Thai) -> "?";  L"" -> ""
ByteText GbkText(std::wstring_view text);

}  // namespace jichuan::win32
