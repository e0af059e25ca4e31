// How the process was asked to show its window.
#pragma once

namespace jichuan::win32 {

// The show command of the process's start-up information (set by the shortcut
// or the program that started it), or SW_SHOWDEFAULT when none is given.
int StartUpShowCommand();

}  // namespace jichuan::win32
