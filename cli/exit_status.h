// The exit statuses of jichuan-search, as its --help lists them.
#pragma once

namespace jichuan {

// Unscoped, so that a status is the process's int where it is returned.
enum ExitStatus : int {
  kExitDone = 0,
  // A search failed, or the rows or the store could not be written.
  kExitFailed = 1,
  // Wrong usage, or input refused before any request was sent.
  kExitRefused = 2,
  // The engine asked for verification; the run stopped there.
  kExitVerificationAsked = 3,
  // Ctrl-C (SIGINT).
  kExitInterrupted = 130,
  // SIGTERM, or Ctrl-Break on Windows.
  kExitStopped = 143,
};

}  // namespace jichuan
