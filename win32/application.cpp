#include "win32/application.h"

#include <string>
#include <utility>
#include <vector>

#include "desktop/application_title.h"
#include "desktop/replaceable_call.h"
#include "win32/wide_text.h"

namespace jichuan::win32 {
namespace {

constexpr wchar_t kApplicationClass[] = L"JichuanApplication";

// The windows the application window hid when it was minimised.
std::vector<HWND>& HiddenOwnedWindows() {
  static std::vector<HWND> hidden;
  return hidden;
}

// The window of this program that was active when the application window was
// minimised.
HWND& ActiveBeforeMinimise() {
  static HWND active = nullptr;
  return active;
}

BOOL CALLBACK HideIfOwnedVisible(HWND window, LPARAM owner) {
  if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(owner) && IsWindowVisible(window)) {
    ShowWindow(window, SW_HIDE);
    HiddenOwnedWindows().push_back(window);
  }
  return TRUE;
}

// The owned windows go with the taskbar button: hidden while it is
// minimised, shown again when it is restored.
void FollowMinimised(HWND window, bool minimised) {
  if (minimised) {
    const HWND active = GetActiveWindow();
    if (active != window && GetWindow(active, GW_OWNER) == window) ActiveBeforeMinimise() = active;
    EnumThreadWindows(GetCurrentThreadId(), HideIfOwnedVisible, reinterpret_cast<LPARAM>(window));
    return;
  }
  for (HWND owned : std::exchange(HiddenOwnedWindows(), {})) {
    if (IsWindow(owned)) ShowWindow(owned, SW_SHOWNA);
  }
}

bool CanTakeActivation(HWND window) {
  return window != nullptr && IsWindow(window) && IsWindowVisible(window) &&
         IsWindowEnabled(window);
}

struct OwnedSearch {
  HWND owner;
  HWND found = nullptr;
};

BOOL CALLBACK NoteFirstThatCanTakeActivation(HWND window, LPARAM search_data) {
  auto& search = *reinterpret_cast<OwnedSearch*>(search_data);
  if (GetWindow(window, GW_OWNER) != search.owner || !CanTakeActivation(window)) return TRUE;
  search.found = window;
  return FALSE;
}

// The owned window that was last active; when none has been yet (after a
// start minimised without activation), the first that can take it.
HWND WindowToActivate(HWND window) {
  const HWND popup = GetLastActivePopup(window);
  if (popup != window && CanTakeActivation(popup)) return popup;
  if (CanTakeActivation(ActiveBeforeMinimise())) return ActiveBeforeMinimise();
  OwnedSearch search{window};
  EnumThreadWindows(GetCurrentThreadId(), NoteFirstThatCanTakeActivation,
                    reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The application window carries the taskbar button and nothing to type
// into: whatever gives it the activation or the focus (the taskbar, Alt+Tab,
// a restore) hands them on to the window it owns, whose own activation
// brings back the focus it had.
void HandActivationOn(HWND window) {
  if (IsIconic(window)) return;
  if (const HWND target = WindowToActivate(window)) SetActiveWindow(target);
}

LRESULT CALLBACK ApplicationProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      FollowMinimised(window, wparam == SIZE_MINIMIZED);
      break;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) break;
      HandActivationOn(window);
      return 0;
    case WM_SETFOCUS:
      HandActivationOn(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND MakeApplicationWindow() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ApplicationProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = LoadIconW(window_class.hInstance, L"MAINICON");
  window_class.lpszClassName = kApplicationClass;
  RegisterClassW(&window_class);
  // Shown but of no size: a window without an owner gets a taskbar button,
  // and the main window, owned by this one, gets none of its own.
  const HWND window = CreateWindowExW(
      0, kApplicationClass, WideText(ApplicationTitle()).c_str(),
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, GetSystemMetrics(SM_CXSCREEN) / 2,
      GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, window_class.hInstance, nullptr);
  if (window != nullptr) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

void ShowMessageBox(HWND owner, const ByteText& caption, const ByteText& text) {
  MessageBoxW(owner, WideText(text).c_str(), WideText(caption).c_str(), MB_ICONSTOP | MB_OK);
}

// Every enabled window of this thread disabled while an error box is open, as
// a box modal to the whole program; the active one gets the activation back.
class WindowsDisabled {
 public:
  WindowsDisabled() : active_(GetActiveWindow()) {
    EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled_));
  }
  ~WindowsDisabled() {
    for (HWND window : disabled_) EnableWindow(window, TRUE);
    if (active_ != nullptr && IsWindow(active_)) SetActiveWindow(active_);
  }
  WindowsDisabled(const WindowsDisabled&) = delete;
  WindowsDisabled& operator=(const WindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK DisableOne(HWND window, LPARAM disabled) {
    if (window == ApplicationWindow() || !IsWindowEnabled(window)) return TRUE;
    EnableWindow(window, FALSE);
    reinterpret_cast<std::vector<HWND>*>(disabled)->push_back(window);
    return TRUE;
  }

  HWND active_;
  std::vector<HWND> disabled_;
};

ReplaceableCall<ErrorBoxFunction>& CurrentErrorBox() {
  static ReplaceableCall<ErrorBoxFunction> box(ShowMessageBox);
  return box;
}

}  // namespace

ByteText ApplicationTitle() {
  std::wstring path(MAX_PATH, L'\0');
  // Asked again with twice the room while the path fills it: it may be cut.
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return TitleFromFileName(FileNameOfPath(GbkText(path)));
}

HWND ApplicationWindow() {
  static const HWND window = MakeApplicationWindow();
  return window;
}

ErrorBoxFunction ReplaceErrorBox(ErrorBoxFunction box) {
  return CurrentErrorBox().Replace(std::move(box));
}

void ShowErrorText(const ByteText& text) {
  const WindowsDisabled disabled;
  CurrentErrorBox()(ApplicationWindow(), ApplicationTitle(), text);
}

int RunMessageLoop(HWND dialog_window) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (dialog_window != nullptr && IsDialogMessageW(dialog_window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace jichuan::win32
