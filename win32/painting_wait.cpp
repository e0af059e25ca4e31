#include "win32/painting_wait.h"

#include <memory>
#include <optional>

#include "desktop/own_thread.h"

namespace jichuan::win32 {
namespace {

thread_local int waits_under_way = 0;

// All that wakes the wait and is handled during it: everything but input,
// which waits in its own queue for the message loop.
constexpr UINT kNotInput =
    QS_POSTMESSAGE | QS_ALLPOSTMESSAGE | QS_PAINT | QS_SENDMESSAGE | QS_TIMER | QS_HOTKEY;

// Dispatches what is queued but input, keeping a WM_QUIT back.
void DispatchQueued(int& quit_code, bool& quit_seen) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0,
                      PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE)) {
    if (message.message == WM_QUIT) {
      quit_seen = true;
      quit_code = static_cast<int>(message.wParam);
      continue;
    }
    DispatchMessageW(&message);
  }
}

class WaitCursor {
 public:
  WaitCursor() {
    ++waits_under_way;
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  }
  ~WaitCursor() {
    --waits_under_way;
    POINT point;
    GetCursorPos(&point);
    SetCursorPos(point.x, point.y);  // the window under the pointer sets its own cursor again
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

bool IsWaiting() { return waits_under_way > 0; }

ByteText RunWhileWindowsPaint(HWND window, const std::function<ByteText()>& work) {
  (void)window;  // the cursor shows over every window of the thread
  const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (done == nullptr) return work();
  // Closed once the worker, which sets it, has ended.
  const std::unique_ptr<void, decltype(&CloseHandle)> closed(done, CloseHandle);
  std::optional<WaitCursor> cursor(std::in_place);
  return RunOnOwnThread(
      work, [done] { SetEvent(done); },
      [&] {
        int quit_code = 0;
        bool quit_seen = false;
        // Ends when the work is done, or when waiting fails and only the join is left.
        while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, kNotInput) ==
               WAIT_OBJECT_0 + 1) {
          DispatchQueued(quit_code, quit_seen);
        }
        cursor.reset();
        if (quit_seen) PostQuitMessage(quit_code);
      });
}

}  // namespace jichuan::win32
