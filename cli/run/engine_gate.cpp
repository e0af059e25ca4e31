#include "cli/run/engine_gate.h"

#include <cstdint>

namespace jichuan {
namespace {

// How often a waiting request asks whether the user interrupted: a signal's
// flag cannot wake a waiting thread itself.
constexpr std::chrono::milliseconds kInterruptPoll(20);

// `value` rounded to the nearest whole number, halves away from zero, as
// std::llround gives it, without the maths library at start-up. What follows
// the point of a double is itself a double, exactly.
int64_t RoundedToWhole(double value) {
  if (value < 0) return -RoundedToWhole(-value);
  const auto whole = static_cast<int64_t>(value);
  return value - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

}  // namespace

std::chrono::milliseconds JitteredDelay(std::chrono::milliseconds delay, std::mt19937_64& random) {
  std::uniform_real_distribution<double> factor(0.75, 1.25);
  return std::chrono::milliseconds(
      RoundedToWhole(static_cast<double>(delay.count()) * factor(random)));
}

EngineGate::EngineGate(std::chrono::milliseconds delay, uint64_t seed,
                       std::function<bool()> interrupted)
    : delay_(delay), interrupted_(std::move(interrupted)), random_(seed) {}

void EngineGate::Pass() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (StoppedLocked()) throw RunStoppedFailure();
    const Clock::time_point now = Clock::now();
    if (!next_start_ || *next_start_ <= now) break;
    const Clock::time_point wake = std::min(*next_start_, now + kInterruptPoll);
    stopped_changed_.wait_until(lock, wake);
  }
  if (delay_.count() > 0) next_start_ = Clock::now() + JitteredDelay(delay_, random_);
}

void EngineGate::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopped_changed_.notify_all();
}

bool EngineGate::Stopped() const {
  std::lock_guard lock(mutex_);
  return StoppedLocked();
}

bool EngineGate::StoppedLocked() const {
  if (!stopped_ && interrupted_ && interrupted_()) stopped_ = true;
  return stopped_;
}

}  // namespace jichuan
