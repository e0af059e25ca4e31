// Opening a web address through the Windows shell.
#pragma once

#include <functional>

#include "search/byte_text.h"

namespace jichuan::win32 {

// Hands an address to the shell: ShellExecuteW with no owner window, the
// operation "open", the text as the file, no parameters, no folder and
// SW_SHOWNORMAL. The text goes as it stands, its GBK characters in UTF-16
// (WideText), as the ANSI call would pass them on a Chinese system; the
// shell's answer is never read.
using ShellOpenerFunction = std::function<void(const ByteText& address)>;

// Puts `opener` in the place of the shell and gives back the one it replaces.
// For tests, so that nothing is really opened.
ShellOpenerFunction ReplaceShellOpener(ShellOpenerFunction opener);

// Hands `text` unchanged to the opener when it begins with "http://" or
// "https://" (IsWebAddress); any other text is ignored without a word.
void OpenWebAddress(const ByteText& text);

}  // namespace jichuan::win32
