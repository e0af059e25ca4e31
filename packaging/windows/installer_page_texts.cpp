// Starts an installer (or uninstaller) of ours, waits for its first page and
// writes the texts of that page to standard output, UTF-8, one a line: the
// window's caption, then each visible control's text, in window order. Then
// cancels it, as the Cancel button does, and waits for it to end. For
// scripts/package-windows, which reads in them the language the pages speak.
//   installer-page-texts PROGRAM [ARGUMENT...]
// The arguments are passed on as given, joined by blanks.
// Exit status 0 when a page was read, 1 when none came within 30 seconds or
// the program could not be started.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPageWait = 30'000;  // milliseconds

// The program quoted, the arguments as given: an uninstaller's "_?=FOLDER"
// must come last and unquoted, blanks and all.
std::wstring CommandLine(int argc, wchar_t* argv[]) {
  std::wstring line = L'"' + std::wstring(argv[1]) + L'"';
  for (int i = 2; i < argc; ++i) line += L' ' + std::wstring(argv[i]);
  return line;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

struct Search {
  DWORD process_id;
  HWND found = nullptr;
};

// A page is shown once the program's visible dialog holds the page's own
// dialog, with its controls.
bool ShowsAPage(HWND window) {
  wchar_t window_class[16] = {};
  GetClassNameW(window, window_class, 16);
  if (std::wstring(window_class) != L"#32770" || !IsWindowVisible(window)) return false;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    GetClassNameW(child, window_class, 16);
    if (std::wstring(window_class) == L"#32770" && GetWindow(child, GW_CHILD) != nullptr) {
      return true;
    }
  }
  return false;
}

BOOL CALLBACK FindPage(HWND window, LPARAM search_address) {
  auto& search = *reinterpret_cast<Search*>(search_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.process_id || !ShowsAPage(window)) return TRUE;
  search.found = window;
  return FALSE;
}

// An icon's "text" is its resource name, no text of the page.
bool IsIcon(HWND window) {
  wchar_t window_class[16] = {};
  GetClassNameW(window, window_class, 16);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  return std::wstring(window_class) == L"Static" && (style & SS_TYPEMASK) == SS_ICON;
}

BOOL CALLBACK CollectText(HWND window, LPARAM texts_address) {
  if (!IsWindowVisible(window) || IsIcon(window)) return TRUE;
  std::wstring text = TextOf(window);
  if (!text.empty()) reinterpret_cast<std::vector<std::wstring>*>(texts_address)->push_back(text);
  return TRUE;
}

void WriteLine(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  utf8 += '\n';
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  if (argc < 2) {
    std::fputs("usage: installer-page-texts PROGRAM [ARGUMENT...]\n", stderr);
    return 1;
  }
  std::wstring command = CommandLine(argc, argv);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                      &process)) {
    std::fprintf(stderr, "installer-page-texts: cannot start the program (error %lu)\n",
                 GetLastError());
    return 1;
  }
  Search search{process.dwProcessId};
  for (DWORD waited = 0; search.found == nullptr && waited < kPageWait; waited += 100) {
    Sleep(100);
    EnumWindows(FindPage, reinterpret_cast<LPARAM>(&search));
  }
  int status = 1;
  if (search.found != nullptr) {
    Sleep(300);  // the page's controls get their texts as it is shown
    std::vector<std::wstring> texts{TextOf(search.found)};
    EnumChildWindows(search.found, CollectText, reinterpret_cast<LPARAM>(&texts));
    for (const std::wstring& text : texts) WriteLine(text);
    std::fflush(stdout);
    PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
    status = 0;
  } else {
    std::fputs("installer-page-texts: the program showed no page\n", stderr);
  }
  if (WaitForSingleObject(process.hProcess, 10'000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}
