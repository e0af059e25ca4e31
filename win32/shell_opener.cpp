/*
 * Filters addresses by their beginning and passes the accepted ones to a single shared opener,
 * which is the Windows shell until another is put in its place.
 */
#include "win32/shell_opener.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

#include <utility>

#include "desktop/replaceable_call.h"
#include "desktop/web_address.h"
#include "win32/wide_text.h"

namespace jichuan::win32 {
namespace {

void OpenWithShell(const ByteText& address) {
  ShellExecuteW(nullptr, L"open", WideText(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Built on first use, so the shell is already in place whether replacing or opening comes first.
ReplaceableCall<ShellOpenerFunction>& CurrentOpener() {
  static ReplaceableCall<ShellOpenerFunction> opener(OpenWithShell);
  return opener;
}

}  // namespace

ShellOpenerFunction ReplaceShellOpener(ShellOpenerFunction opener) {
  return CurrentOpener().Replace(std::move(opener));
}

void OpenWebAddress(const ByteText& text) {
  if (IsWebAddress(text)) CurrentOpener()(text);
}

}  // namespace jichuan::win32
