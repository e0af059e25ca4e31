/*
 * Connects console control events to RunInterruption::Note, with handlers added and removed
 * through SetConsoleCtrlHandler.
 */
#include <io.h>
#include <windows.h>

#include "cli/exit_status.h"
#include "cli/run/run_interruption.h"

namespace jichuan {
namespace {

// The system calls this on a separate thread, so Note runs beside the run's own threads instead of
// interrupting one of them.
BOOL WINAPI HandleConsoleControl(DWORD event) { return RunInterruption::OnConsoleControl(event); }

}  // namespace

void RunInterruption::InstallHandlers() { SetConsoleCtrlHandler(HandleConsoleControl, TRUE); }

void RunInterruption::RestoreHandlers() { SetConsoleCtrlHandler(HandleConsoleControl, FALSE); }

std::ptrdiff_t RunInterruption::WriteToStandardError(const char* at, size_t size) {
  return _write(2, at, static_cast<unsigned>(size));
}

bool RunInterruption::OnConsoleControl(unsigned long event) {
  if (event == CTRL_C_EVENT) {
    Note(kExitInterrupted);
    return true;
  }
  if (event == CTRL_BREAK_EVENT) {
    Note(kExitStopped);
    return true;
  }
  return false;
}

}  // namespace jichuan
