// The application on Windows: the hidden application window that carries the
// taskbar button under the application title and owns every error box, the
// error box itself (through one seam), and the message loop.
#pragma once

#include <windows.h>

#include <functional>

#include "search/byte_text.h"

namespace jichuan::win32 {

// This program's title: its executable's file name without the folder, cut
// before the first ".", the rest lower-cased ("JICHUAN.EXE" gives "Jichuan").
ByteText ApplicationTitle();

// The hidden application window, made on first use: a window of no size whose
// caption is the application title, and so the taskbar button's text. The
// main window is owned by it. Null when it cannot be made.
HWND ApplicationWindow();

// Shows one error box and returns once it is dismissed: MessageBoxW owned by
// the application window, captioned with the application title, with the stop
// icon and one OK button (MB_ICONSTOP | MB_OK, 0x10).
using ErrorBoxFunction =
    std::function<void(HWND owner, const ByteText& caption, const ByteText& text)>;

// Puts `box` in the place of the message box every error box goes through and
// gives back the one it replaces. For tests, so that no modal box waits.
ErrorBoxFunction ReplaceErrorBox(ErrorBoxFunction box);

// The error box for `text`, already under the full-stop rule.
void ShowErrorText(const ByteText& text);

// Runs the message loop until WM_QUIT, sending keyboard navigation (Tab,
// Shift+Tab, arrows, Space on a button) through `dialog_window`'s
// IsDialogMessage first. Gives the WM_QUIT's exit code.
int RunMessageLoop(HWND dialog_window);

}  // namespace jichuan::win32
