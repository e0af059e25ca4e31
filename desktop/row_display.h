// How a result row's title reads in a window's list: on one line.
#pragma once

#include "search/byte_text.h"

namespace jichuan {

// `title` as the list shows it: each line break (CR LF, LF or CR) and each tab
// becomes one space, and nothing else changes: no blank is trimmed or joined,
// so the row keeps its own text for the tooltip and for what a double-click
// hands over. These bytes are never the trail byte of a GBK character.
//   "\n百度\tA" -> " 百度 A";  "a\r\nb" -> "a b";  "a\n\nb" -> "a  b";  "" -> ""
ByteText OneLineTitle(const ByteText& title);

}  // namespace jichuan
