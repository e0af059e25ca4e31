/*
 * Notes the first interruption in an atomic status that the run can poll, and ends the process
 * when a Ctrl-C follows an earlier interruption. The constructor resets the status and installs
 * the system's handlers, which all lead to Note. PrepareLastWords publishes a finished text
 * through an atomic pointer, so that the handler can write it without locking or allocating.
 */
#include "cli/run_interruption.h"

#include "cli/exit_status.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <mutex>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace jichuan {
namespace {

// Lock-free, so the handlers may touch it.
std::atomic<int> noted_status{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The last words now, and every text ever prepared, so that a handler still
// writing an earlier one never reads freed bytes.
std::atomic<const std::string*> last_words{nullptr};
static_assert(std::atomic<const std::string*>::is_always_lock_free);
// Guards the deque only. Handlers never take it, since a signal could interrupt the very thread
// that holds it and then wait forever.
std::mutex prepared_mutex;
std::deque<std::string> prepared;

void WriteLastWords() {
  const std::string* words = last_words.load();
  if (words == nullptr) return;
  const char* at = words->data();
  size_t left = words->size();
  // One call may write only part of the text, so the loop goes on from where it stopped, and gives
  // up on an error.
  while (left > 0) {
#ifdef _WIN32
    const int written = _write(2, at, static_cast<unsigned>(left));
#else
    const ssize_t written = write(2, at, left);
#endif
    if (written <= 0) return;
    at += written;
    left -= static_cast<size_t>(written);
  }
}

#ifdef _WIN32
BOOL WINAPI HandleConsoleControl(DWORD event) { return RunInterruption::OnConsoleControl(event); }
#else
struct sigaction previous_int;
struct sigaction previous_term;

void OnSignal(int signal) {
  RunInterruption::Note(signal == SIGINT ? kExitInterrupted : kExitStopped);
}
#endif

}  // namespace

RunInterruption::RunInterruption() {
  noted_status = 0;
#ifdef _WIN32
  SetConsoleCtrlHandler(HandleConsoleControl, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // A read or write under way goes on rather than failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previous_int);
  sigaction(SIGTERM, &action, &previous_term);
#endif
}

RunInterruption::~RunInterruption() {
#ifdef _WIN32
  SetConsoleCtrlHandler(HandleConsoleControl, FALSE);
#else
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
#endif
  // The handlers are already back and the pointer is cleared before the strings it could point to
  // are freed.
  last_words = nullptr;
  std::lock_guard lock(prepared_mutex);
  prepared.clear();
}

void RunInterruption::PrepareLastWords(std::string text) {
  std::lock_guard lock(prepared_mutex);
  prepared.push_back(std::move(text));
  // push_back on a deque leaves its existing elements in place, so pointers published earlier stay
  // valid.
  last_words = &prepared.back();
}

bool RunInterruption::Interrupted() { return noted_status.load() != 0; }

int RunInterruption::ExitStatus() { return noted_status.load(); }

void RunInterruption::Note(int exit_status) {
  int none = 0;
  // Only the first status is kept: 143 followed by 130 leaves 143 noted, yet still ends the
  // process with 130. A later 143 is ignored.
  if (noted_status.compare_exchange_strong(none, exit_status)) return;
  if (exit_status != kExitInterrupted) return;
  WriteLastWords();
  _exit(kExitInterrupted);
}

#ifdef _WIN32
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
#endif

}  // namespace jichuan
