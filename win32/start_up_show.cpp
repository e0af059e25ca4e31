/*
 * Reads the process's start-up information, where wShowWindow counts only if STARTF_USESHOWWINDOW
 * is set.
 */
#include "win32/start_up_show.h"

#include <windows.h>

namespace jichuan::win32 {

int StartUpShowCommand() {
  STARTUPINFOW start_up{};
  start_up.cb = sizeof start_up;
  GetStartupInfoW(&start_up);
  if ((start_up.dwFlags & STARTF_USESHOWWINDOW) == 0) return SW_SHOWDEFAULT;
  return start_up.wShowWindow;
}

}  // namespace jichuan::win32
