#include "win32/shell_opener.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

#include <utility>

#include "desktop/web_address.h"
#include "win32/wide_text.h"

namespace jichuan::win32 {
namespace {

void OpenWithShell(const ByteText& address) {
  ShellExecuteW(nullptr, L"open", WideText(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

ShellOpenerFunction& CurrentOpener() {
  static ShellOpenerFunction opener = OpenWithShell;
  return opener;
}

}  // namespace

ShellOpenerFunction ReplaceShellOpener(ShellOpenerFunction opener) {
  return std::exchange(CurrentOpener(), std::move(opener));
}

void OpenWebAddress(const ByteText& text) {
  if (IsWebAddress(text)) CurrentOpener()(text);
}

}  // namespace jichuan::win32
