/*
 * Connects SIGINT and SIGTERM to RunInterruption::Note, and keeps the earlier actions in
 * file-level variables until RestoreHandlers puts them back.
 */
#include <unistd.h>

#include <csignal>

#include "cli/exit_status.h"
#include "cli/run/run_interruption.h"

namespace jichuan {
namespace {

struct sigaction previous_int;
struct sigaction previous_term;

void OnSignal(int signal) {
  RunInterruption::Note(signal == SIGINT ? kExitInterrupted : kExitStopped);
}

}  // namespace

void RunInterruption::InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // A read or write under way goes on rather than failing with EINTR.
  action.sa_flags = SA_RESTART;
  // A second install without a restore between would save OnSignal as the previous action, losing
  // the original one.
  sigaction(SIGINT, &action, &previous_int);
  sigaction(SIGTERM, &action, &previous_term);
}

void RunInterruption::RestoreHandlers() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
}

std::ptrdiff_t RunInterruption::WriteToStandardError(const char* at, size_t size) {
  return write(2, at, size);
}

}  // namespace jichuan
