// Waiting for slow work on the window thread without freezing the windows.
#pragma once

#include <windows.h>

#include <functional>

#include "search/byte_text.h"

namespace jichuan::win32 {

// Runs `work` on a thread of its own and returns what it returned; what it
// threw is thrown again here, on the calling thread. Meanwhile the calling
// (window) thread handles all that is not input: the windows repaint, and
// timers, posted and sent messages are answered. Keys and mouse input made
// meanwhile stay queued in the order they were made, to be handled after the
// wait by the message loop: text typed lands where the focus is by then, and a
// press of a button counts once for each press. The wait cursor (IDC_WAIT)
// shows over `window` (IsWaiting tells its procedure so). A WM_QUIT met during
// the wait is posted again once it is over. When no thread can be started,
// `work` runs on the calling thread.
ByteText RunWhileWindowsPaint(HWND window, const std::function<ByteText()>& work);

// Is a RunWhileWindowsPaint under way on this thread?
bool IsWaiting();

}  // namespace jichuan::win32
