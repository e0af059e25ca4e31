// Keys and clicks for the Win32 window tests, made the way the user makes
// them: queued by the system (SendInput) for the window in the foreground, to
// be read by whichever message loop runs next.
#pragma once

#include <windows.h>

namespace jichuan::test_support {

// Each of `letters` ("a" to "z") pressed and released on the keyboard.
void TypeOnKeyboard(const char* letters);

// The pointer moved to `point` on the screen and the left button pressed and
// released there.
void ClickOnScreen(POINT point);

// The middle of `window` on the screen.
POINT MiddleOf(HWND window);

}  // namespace jichuan::test_support
