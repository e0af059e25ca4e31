// Not a test: shows the Win32 window with the rows of a saved result page and
// writes a picture of it, window frame included, as a 24-bit BMP file.
//   win32_window_screenshot PAGE_FILE KEYWORD_FILE OUT.bmp
// The keyword comes in a UTF-8 file: Wine's command line depends on the
// host's locales.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "search/code_page.h"
#include "win32/main_form.h"

namespace {

std::string ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

void PumpFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
}

bool WriteBitmap(HWND window, const char* path) {
  RECT outer;
  GetWindowRect(window, &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP picture = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                           DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, screen, outer.left, outer.top, SRCCOPY);
  SelectObject(memory, old);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: win32_window_screenshot PAGE_FILE KEYWORD_FILE OUT.bmp\n");
    return 2;
  }
  const std::string page = ReadFile(argv[1]);
  jichuan::win32::MainForm form(jichuan::SearchAddressPrefix(),
                                [&](const jichuan::ByteText&) { return jichuan::ByteText(page); });
  form.Show(SW_SHOWNORMAL);
  SetWindowTextA(form.ledKeyword, jichuan::Utf8ToGbk(ReadFile(argv[2])).c_str());
  SendMessageA(form.Button1, BM_CLICK, 0, 0);
  SetForegroundWindow(form.Window());
  PumpFor(1500);
  return WriteBitmap(form.Window(), argv[3]) ? 0 : 1;
}
