// jichuan.exe as the user starts it: its window, the taskbar's title, the
// start-up show command, the command line ignored, and closing with exit 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "desktop/form_layout.h"

namespace jichuan {
namespace {

// The program's path as Windows sees it: the host's root is drive Z: under Wine.
std::string ProgramPath() {
  std::string path = JICHUAN_PROGRAM;
  // A host path such as /b/j.exe becomes Z:/b/j.exe here and Z:\b\j.exe after the loop; a path
  // without a leading slash only has its slashes turned.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

// Polls for about 30 seconds, since the window appears some time after the process is created, and
// returns null when none came. It walks every top-level window of the class because another
// process may own one too.
HWND WaitForWindow(const char* window_class, DWORD process_id) {
  for (int tries = 0; tries < 300; ++tries) {
    for (HWND window = FindWindowA(window_class, nullptr); window != nullptr;
         window = FindWindowExA(nullptr, window, window_class, nullptr)) {
      DWORD owner_process = 0;
      GetWindowThreadProcessId(window, &owner_process);
      if (owner_process == process_id && IsWindowVisible(window)) return window;
    }
    Sleep(100);
  }
  return nullptr;
}

std::string TextOf(HWND window) {
  char text[128] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

struct StartCase {
  std::string name;
  WORD show_command;
  bool maximised;
};

class JichuanExeTest : public testing::TestWithParam<StartCase> {};

TEST_P(JichuanExeTest, OpensItsWindowAndEndsWithZeroWhenClosed) {
  STARTUPINFOA start_up{};
  start_up.cb = sizeof start_up;
  // Windows ignores wShowWindow unless this flag is set.
  start_up.dwFlags = STARTF_USESHOWWINDOW;
  start_up.wShowWindow = GetParam().show_command;
  PROCESS_INFORMATION process{};
  // The path is quoted because it may hold blanks: with no application name passed, the first
  // token of the command line names the program.
  std::string command_line = "\"" + ProgramPath() + "\" --help /? extra";
  ASSERT_TRUE(CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &start_up, &process))
      << ProgramPath();
  const HWND form = WaitForWindow("TForm1", process.dwProcessId);
  // EXPECT, not ASSERT, so that the handles below are still closed when no window came.
  EXPECT_NE(form, nullptr);
  if (form != nullptr) {
    EXPECT_EQ(TextOf(form), WindowCaption().Bytes());
    EXPECT_EQ(TextOf(GetWindow(form, GW_OWNER)), "jichuan");  // the taskbar button's text
    EXPECT_EQ(IsZoomed(form) != FALSE, GetParam().maximised);
    PostMessageA(form, WM_CLOSE, 0, 0);
  }
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  // Starts nonzero so that a failed GetExitCodeProcess cannot pass for exit status 0.
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  EXPECT_EQ(status, 0u);
  // Without a window no WM_CLOSE was posted, so a process still running is ended here.
  if (form == nullptr) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

INSTANTIATE_TEST_SUITE_P(Cases, JichuanExeTest,
                         testing::Values(StartCase{"Normal", SW_SHOWNORMAL, false},
                                         StartCase{"Maximized", SW_SHOWMAXIMIZED, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
