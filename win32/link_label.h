// A label that answers a click on Windows: the left button pressed on it and
// released inside it. The second press of a double-click does not count.
#pragma once

#include <windows.h>

#include <functional>

#include "search/byte_text.h"

namespace jichuan::win32 {

// A text label as CreateTextLabel makes it that calls `clicked` on each click.
// The label keeps `clicked` until it is destroyed.
HWND CreateLinkLabel(HWND parent, int left, int top, const ByteText& text, HFONT font, int id,
                     std::function<void()> clicked);

}  // namespace jichuan::win32
