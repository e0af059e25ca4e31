#include "win32/painting_wait.h"

#include <memory>
#include <optional>

#include "desktop/own_thread.h"

namespace jichuan::win32 {
namespace {

thread_local int waits_under_way = 0;

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// Dispatches what is queued, dropping input and keeping a WM_QUIT back.
void DispatchQueued(int& quit_code, bool& quit_seen) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit_seen = true;
      quit_code = static_cast<int>(message.wParam);
      continue;
    }
    if (IsInput(message.message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

class DisabledWhileWaiting {
 public:
  explicit DisabledWhileWaiting(HWND window) : window_(window), focus_(GetFocus()) {
    ++waits_under_way;
    EnableWindow(window_, FALSE);
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  }
  ~DisabledWhileWaiting() {
    --waits_under_way;
    EnableWindow(window_, TRUE);
    if (focus_ != nullptr && IsWindow(focus_)) SetFocus(focus_);
    POINT point;
    GetCursorPos(&point);
    SetCursorPos(point.x, point.y);  // the window under the pointer sets its own cursor again
  }
  DisabledWhileWaiting(const DisabledWhileWaiting&) = delete;
  DisabledWhileWaiting& operator=(const DisabledWhileWaiting&) = delete;

 private:
  HWND window_;
  HWND focus_;
};

}  // namespace

bool IsWaiting() { return waits_under_way > 0; }

ByteText RunWhileWindowsPaint(HWND window, const std::function<ByteText()>& work) {
  const HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (done == nullptr) return work();
  // Closed once the worker, which sets it, has ended.
  const std::unique_ptr<void, decltype(&CloseHandle)> closed(done, CloseHandle);
  // Disabled before the work starts, so no input slips in between.
  std::optional<DisabledWhileWaiting> disabled(window);
  return RunOnOwnThread(
      work, [done] { SetEvent(done); },
      [&] {
        int quit_code = 0;
        bool quit_seen = false;
        // Ends when the work is done, or when waiting fails and only the join is left.
        while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) ==
               WAIT_OBJECT_0 + 1) {
          DispatchQueued(quit_code, quit_seen);
        }
        disabled.reset();
        if (quit_seen) PostQuitMessage(quit_code);
      });
}

}  // namespace jichuan::win32
