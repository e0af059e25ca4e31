// Waiting for slow work on the window thread without freezing the windows.
#pragma once

#include <windows.h>

#include <functional>

#include "search/byte_text.h"

namespace jichuan::win32 {

// Runs `work` on a thread of its own and returns what it returned; what it
// threw is thrown again here, on the calling thread. Meanwhile `window` is
// disabled and the calling (window) thread goes on dispatching messages, so
// the windows repaint, while keys and mouse input are dropped; the wait
// cursor (IDC_WAIT) shows over `window` (IsWaiting tells its procedure so).
// Afterwards `window` is enabled again and the control that had the focus
// gets it back. A WM_QUIT met during the wait is posted again once it is over.
// When no thread can be started, `work` runs on the calling thread.
ByteText RunWhileWindowsPaint(HWND window, const std::function<ByteText()>& work);

// Is a RunWhileWindowsPaint under way on this thread?
bool IsWaiting();

}  // namespace jichuan::win32
