#include "cli/run/engine_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace jichuan {
namespace {

using std::chrono::milliseconds;
using Clock = EngineGate::Clock;

TEST(JitteredDelayTest, StaysWithinAQuarterEitherWay) {
  std::mt19937_64 random(7);
  std::chrono::milliseconds shortest(2000), longest(0);
  for (int i = 0; i < 2000; ++i) {
    const std::chrono::milliseconds delay = JitteredDelay(std::chrono::milliseconds(1000), random);
    shortest = std::min(shortest, delay);
    longest = std::max(longest, delay);
  }
  EXPECT_GE(shortest.count(), 750);
  EXPECT_LE(longest.count(), 1250);
  // The whole span is used, not one fixed value.
  EXPECT_LT(shortest.count(), 800);
  EXPECT_GT(longest.count(), 1200);
  EXPECT_EQ(JitteredDelay(std::chrono::milliseconds(0), random).count(), 0);
}

// The jittered pause is the nearest whole millisecond, halves up, as
// std::llround makes it, for short and long pauses alike.
TEST(JitteredDelayTest, RoundsAsLlroundDoes) {
  for (const int64_t pause : {1, 2, 3, 10, 1000, 3'600'000}) {
    std::mt19937_64 random(pause), same_draws(pause);
    std::uniform_real_distribution<double> factor(0.75, 1.25);
    for (int i = 0; i < 2000; ++i) {
      const int64_t expected = std::llround(static_cast<double>(pause) * factor(same_draws));
      ASSERT_EQ(JitteredDelay(milliseconds(pause), random).count(), expected) << pause;
    }
  }
}

// Without a pause every request passes at once, however many ask together.
TEST(EngineGateTest, WithoutAPauseAllPassAtOnce) {
  EngineGate gate(milliseconds(0), 1);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 100; ++i) gate.Pass();
  EXPECT_LT(Clock::now() - start, milliseconds(500));
}

// Starts from several threads stay a pause apart, less a quarter for jitter.
TEST(EngineGateTest, StartsFromManyThreadsKeepThePause) {
  EngineGate gate(milliseconds(60), 2);
  std::mutex mutex;
  std::vector<Clock::time_point> starts;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < 2; ++i) {
          gate.Pass();
          std::lock_guard lock(mutex);
          starts.push_back(Clock::now());
        }
      });
    }
  }
  ASSERT_EQ(starts.size(), 8u);
  std::sort(starts.begin(), starts.end());
  for (size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], milliseconds(44)) << "start " << i;
  }
}

TEST(EngineGateTest, StopRefusesEveryLaterRequest) {
  EngineGate gate(milliseconds(0), 3);
  gate.Pass();
  gate.Stop();
  EXPECT_TRUE(gate.Stopped());
  EXPECT_THROW(gate.Pass(), RunStoppedFailure);
  EXPECT_THROW(gate.Pass(), RunStoppedFailure);
}

// A request waiting out a long pause gives up as soon as the run stops.
TEST(EngineGateTest, StopEndsAWaitingRequest) {
  EngineGate gate(milliseconds(60'000), 4);
  gate.Pass();
  std::jthread stopper([&gate] {
    std::this_thread::sleep_for(milliseconds(50));
    gate.Stop();
  });
  const Clock::time_point start = Clock::now();
  EXPECT_THROW(gate.Pass(), RunStoppedFailure);
  EXPECT_LT(Clock::now() - start, milliseconds(30'000));
}

// The interruption flag is read while waiting, as a signal handler sets it.
TEST(EngineGateTest, InterruptionFlagStopsTheRun) {
  std::atomic<bool> interrupted{false};
  EngineGate gate(milliseconds(60'000), 5, [&interrupted] { return interrupted.load(); });
  gate.Pass();
  std::jthread interrupter([&interrupted] {
    std::this_thread::sleep_for(milliseconds(50));
    interrupted = true;
  });
  EXPECT_THROW(gate.Pass(), RunStoppedFailure);
  EXPECT_TRUE(gate.Stopped());
}

}  // namespace
}  // namespace jichuan
