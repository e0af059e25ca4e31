// The pixels per inch a window is drawn at.
#pragma once

#include <windows.h>

namespace jichuan::win32 {

// 96 pixels per inch: the screen the form's values were laid out for.
inline constexpr int kDesignDpi = 96;

// The pixels per inch of the screen `window` stands on, as a program that is
// aware of each screen's own setting sees it; on a system that has no such
// setting (before Windows 10), the one of the whole desktop.
int DpiOf(HWND window);

}  // namespace jichuan::win32
