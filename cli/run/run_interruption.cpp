#include "cli/run/run_interruption.h"

#include "cli/exit_status.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace jichuan {
namespace {

// Lock-free, so the handlers may touch it.
std::atomic<int> noted_status{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The last words now, and every text ever prepared, so that a handler still
// writing an earlier one never reads freed bytes.
std::atomic<const std::string*> last_words{nullptr};
static_assert(std::atomic<const std::string*>::is_always_lock_free);
std::mutex prepared_mutex;
std::deque<std::string> prepared;

}  // namespace

RunInterruption::RunInterruption() {
  noted_status = 0;
  InstallHandlers();
}

RunInterruption::~RunInterruption() {
  RestoreHandlers();
  last_words = nullptr;
  std::lock_guard lock(prepared_mutex);
  prepared.clear();
}

void RunInterruption::PrepareLastWords(std::string text) {
  std::lock_guard lock(prepared_mutex);
  prepared.push_back(std::move(text));
  last_words = &prepared.back();
}

bool RunInterruption::Interrupted() { return noted_status.load() != 0; }

int RunInterruption::ExitStatus() { return noted_status.load(); }

void RunInterruption::Note(int exit_status) {
  int none = 0;
  if (noted_status.compare_exchange_strong(none, exit_status)) return;
  if (exit_status != kExitInterrupted) return;
  WriteLastWords();
  std::_Exit(kExitInterrupted);
}

void RunInterruption::WriteLastWords() {
  const std::string* words = last_words.load();
  if (words == nullptr) return;
  const char* at = words->data();
  size_t left = words->size();
  while (left > 0) {
    const std::ptrdiff_t written = WriteToStandardError(at, left);
    if (written <= 0) return;
    at += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace jichuan
