// The one gate every request of a run to the engine's host passes: result
// pages and redirect-link lookups alike. It keeps the pause between the starts
// of any two requests, and once the run is stopped (the engine asked for
// verification, or the user interrupted) it lets no request through.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>

#include "search/failure.h"

namespace jichuan {

// A request was not sent because the run had been stopped. The run ends; the
// failure is never shown as a search's failure.
class RunStoppedFailure : public Failure {
 public:
  RunStoppedFailure() : Failure("the run was stopped") {}
};

// `delay` stretched or shrunk by a factor drawn evenly from 0.75 to 1.25 by
// `random`; zero stays zero.
std::chrono::milliseconds JitteredDelay(std::chrono::milliseconds delay, std::mt19937_64& random);

class EngineGate {
 public:
  using Clock = std::chrono::steady_clock;

  // `delay`: the pause between two starts, jittered (JitteredDelay) afresh for
  // each; zero lets requests through at once, as many together as ask.
  // `interrupted` is asked while a request waits, every few milliseconds, and
  // stops the run once it answers true (it may be read from a signal's flag).
  EngineGate(std::chrono::milliseconds delay, uint64_t seed,
             std::function<bool()> interrupted = nullptr);

  // Waits until the pause since the previous start has passed, then counts
  // this as a start. The first request passes at once. Callable from several
  // threads: with a pause, they pass one at a time, each a pause after the
  // last. Throws RunStoppedFailure when the run is stopped, before or while
  // waiting.
  void Pass();

  // No request passes after this, and waiting ones give up. Callable from any
  // thread but not from a signal handler.
  void Stop();

  // Whether Stop was called or `interrupted` answered true.
  bool Stopped() const;

 private:
  bool StoppedLocked() const;

  const std::chrono::milliseconds delay_;
  const std::function<bool()> interrupted_;
  mutable std::mutex mutex_;
  std::condition_variable stopped_changed_;
  std::mt19937_64 random_;
  std::optional<Clock::time_point> next_start_;
  mutable bool stopped_ = false;
};

}  // namespace jichuan
