// Not a test: types a keyword into the window of a running jichuan.exe,
// presses its fetch button, waits for the rows and writes a picture of the
// window, frame included, as a 24-bit BMP file; then closes the window.
//   win32_window_screenshot KEYWORD_FILE OUT.bmp
// The keyword comes in a UTF-8 file: Wine's command line depends on the
// host's locales.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "search/code_page.h"
#include "win32/controls.h"

namespace {

std::string ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

// Waits while still dispatching this thread's messages. The elapsed time is an unsigned
// difference, so it stays right even if the tick count wraps round to zero during the wait.
void PumpFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
}

// Copies the window's rectangle from the screen, not from the window, so anything lying over it
// would be in the picture too. main therefore brings the window to the front first.
bool WriteBitmap(HWND window, const char* path) {
  RECT outer;
  GetWindowRect(window, &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  // A positive height makes the section bottom-up, the row order a BMP file has, so its bits go to
  // the file as they are.
  BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP picture = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                           DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, screen, outer.left, outer.top, SRCCOPY);
  // GDI does not delete a bitmap that is still selected into a device context, so the old one goes
  // back before DeleteObject.
  SelectObject(memory, old);
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) &
  // ~3 gives 16.
  const DWORD row_bytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD image_bytes = row_bytes * static_cast<DWORD>(height);
  BITMAPFILEHEADER file{0x4D42,
                        static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof header) + image_bytes,
                        0, 0, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof header)};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(static_cast<const char*>(bits), image_bytes);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return out.good();
}

// The program's window, once it shows.
HWND WaitForWindow() {
  // 600 tries of 100 ms give the program about a minute to show its window; after that the result
  // is null.
  for (int tries = 0; tries < 600; ++tries) {
    const HWND window = FindWindowW(jichuan::win32::kFormClass, nullptr);
    if (window != nullptr && IsWindowVisible(window)) return window;
    Sleep(100);
  }
  return nullptr;
}

// Finds the first child whose class name matches, whatever its case. Returning FALSE from the
// callback ends the enumeration, and without a match the result stays null.
HWND ChildOfClass(HWND window, const wchar_t* window_class) {
  struct Search {
    const wchar_t* window_class;
    HWND found;
  } search{window_class, nullptr};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) {
        auto& wanted = *reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (lstrcmpiW(name, wanted.window_class) != 0) return TRUE;
        wanted.found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Returns at the first row seen, so later rows may still be missing; main's pause before the
// picture leaves time for them.
bool WaitForRows(HWND list) {
  for (int tries = 0; tries < 600; ++tries) {
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0) return true;
    PumpFor(100);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: win32_window_screenshot KEYWORD_FILE OUT.bmp\n");
    return 2;
  }
  const HWND form = WaitForWindow();
  const HWND keyword = form ? ChildOfClass(form, L"EDIT") : nullptr;
  const HWND button = form ? ChildOfClass(form, L"BUTTON") : nullptr;
  const HWND list = form ? ChildOfClass(form, WC_LISTVIEWW) : nullptr;
  if (keyword == nullptr || button == nullptr || list == nullptr) {
    std::fprintf(stderr, "win32_window_screenshot: no jichuan window showed\n");
    return 1;
  }
  const std::u16string text = jichuan::Utf8ToUtf16(ReadFile(argv[1]));
  // The system carries the text of WM_SETTEXT across to the other process, so a pointer into this
  // one is enough.
  SendMessageW(keyword, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // Posted, not sent: sending would hold this program until the button's handler had returned.
  PostMessageW(button, BM_CLICK, 0, 0);
  if (!WaitForRows(list)) {
    std::fprintf(stderr, "win32_window_screenshot: the window showed no rows\n");
    return 1;
  }
  SetForegroundWindow(form);
  PumpFor(1500);
  const bool written = WriteBitmap(form, argv[2]);
  PostMessageW(form, WM_CLOSE, 0, 0);
  return written ? 0 : 1;
}
