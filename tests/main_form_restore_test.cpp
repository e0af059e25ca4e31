// The Win32 window's activation and focus after a minimise and a restore.
// Run on three desktops: Wine's null driver, and its X11 driver on a display
// of its own with and without a window manager, which answers a minimise and
// a restore in its own time; so each step waits, within a bound, for the
// state it expects instead of looking at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/system_input.h"
#include "win32/application.h"
#include "win32/main_form.h"

namespace jichuan::win32 {
namespace {

const ByteText kTestPrefix = "http://search.test/s?ie=gbk&wd=";

// Bound on a step of the window manager's.
constexpr DWORD kSettleMilliseconds = 3000;
// Long enough for a window manager to have answered a request.
constexpr DWORD kWindowManagerPause = 500;

// Dispatches what is queued, through the window's keyboard navigation, for
// about `milliseconds`.
void PumpFor(HWND form, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (IsDialogMessageW(form, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  } while (GetTickCount() - start < milliseconds);
}

// Dispatches what is queued until `reached` holds, for at most
// kSettleMilliseconds; answers whether it came to hold.
bool PumpUntil(HWND form, const std::function<bool()>& reached) {
  const DWORD start = GetTickCount();
  while (!reached()) {
    if (GetTickCount() - start >= kSettleMilliseconds) return false;
    PumpFor(form, 10);
  }
  return true;
}

struct RestoreCase {
  std::string name;
  bool started_minimised;  // otherwise minimised with the caption's minimise box
  bool focus_on_button;    // otherwise the keyword box had the focus
  void (*restore)(HWND application_window);
};

class MainFormRestoreTest : public testing::TestWithParam<RestoreCase> {};

TEST_P(MainFormRestoreTest, RestoreActivatesTheWindowAndGivesTheFocusBack) {
  MainForm form(kTestPrefix, [](const ByteText&) { return ByteText(); });
  // What the window manager still had to answer from the case before.
  PumpFor(form.Window(), kWindowManagerPause);
  SetWindowTextA(form.ledKeyword, "ab");
  SendMessageA(form.ledKeyword, EM_SETSEL, 2, 2);  // the caret after "ab", as typing leaves it
  const HWND focus = GetParam().focus_on_button ? form.Button1 : form.ledKeyword;
  if (GetParam().started_minimised) {
    form.Show(SW_SHOWMINNOACTIVE);
  } else {
    form.Show(SW_SHOWNORMAL);
    SetForegroundWindow(form.Window());
    PumpUntil(form.Window(), [&] { return GetActiveWindow() == form.Window(); });
    SetFocus(focus);
    SendMessageA(form.Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
  // A window manager confirms a minimise in its own time, and a restore that
  // came before it would be undone: no hand is that quick, so neither is the test.
  PumpFor(form.Window(), kWindowManagerPause);
  ASSERT_TRUE(
      PumpUntil(form.Window(),
                [&] { return IsIconic(ApplicationWindow()) && !IsWindowVisible(form.Window()); }))
      << "not minimised to the taskbar button: application window iconic "
      << IsIconic(ApplicationWindow()) << ", form visible " << IsWindowVisible(form.Window());

  GetParam().restore(ApplicationWindow());
  PumpUntil(form.Window(), [&] {
    return IsWindowVisible(form.Window()) && GetActiveWindow() == form.Window() &&
           GetForegroundWindow() == form.Window() && GetFocus() == focus;
  });
  EXPECT_TRUE(IsWindowVisible(form.Window()));
  EXPECT_EQ(GetActiveWindow(), form.Window());
  EXPECT_EQ(GetForegroundWindow(), form.Window());
  EXPECT_EQ(GetFocus(), focus);
  if (focus == form.ledKeyword) {
    test_support::TypeOnKeyboard("cd");
    char text[16] = {};
    PumpUntil(form.Window(), [&] {
      GetWindowTextA(form.ledKeyword, text, sizeof text);
      return std::string(text) == "abcd";
    });
    EXPECT_STREQ(text, "abcd");
  }
}

void RestoreFromTheTaskbar(HWND application_window) {
  SendMessageA(application_window, WM_SYSCOMMAND, SC_RESTORE, 0);
}
void RestoreWithAltTab(HWND application_window) { SwitchToThisWindow(application_window, TRUE); }

INSTANTIATE_TEST_SUITE_P(
    Cases, MainFormRestoreTest,
    testing::Values(RestoreCase{"BoxFocusedTaskbar", false, false, RestoreFromTheTaskbar},
                    RestoreCase{"BoxFocusedAltTab", false, false, RestoreWithAltTab},
                    RestoreCase{"ButtonFocusedTaskbar", false, true, RestoreFromTheTaskbar},
                    RestoreCase{"StartedMinimisedTaskbar", true, false, RestoreFromTheTaskbar},
                    RestoreCase{"StartedMinimisedAltTab", true, false, RestoreWithAltTab}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan::win32
