/*
 * Checks that RunOnOwnThread runs the work on another thread, signals its end from there and runs
 * the wait on the calling thread. Steps supplies the signal and the wait, joined by a promise, and
 * records where each ran. The other tests cover an exception from the work and one from the wait.
 */
#include "desktop/own_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "search/failure.h"

namespace jichuan {
namespace {

// Where each step ran and in which order, with a wait that returns once told.
struct Steps {
  std::thread::id work_thread;
  std::thread::id done_thread;
  std::thread::id wait_thread;
  std::atomic<bool> work_ended = false;
  bool done_after_work = false;
  std::promise<void> told;

  std::function<void()> SignalDone() {
    return [this] {
      // Both fields are set before set_value, which releases the waiting caller. Written after it,
      // they could still be changing while the test reads them.
      done_thread = std::this_thread::get_id();
      done_after_work = work_ended;
      told.set_value();
    };
  }
  std::function<void()> Wait() {
    return [this] {
      wait_thread = std::this_thread::get_id();
      // A promise gives its future only once, so each Steps object serves a single run.
      told.get_future().wait();
    };
  }
};

TEST(OwnThreadTest, WorkRunsElsewhereWhileTheCallerWaitsUntilSignalled) {
  Steps steps;
  const ByteText result = RunOnOwnThread(
      [&] {
        steps.work_thread = std::this_thread::get_id();
        steps.work_ended = true;
        return ByteText("page");
      },
      steps.SignalDone(), steps.Wait());
  EXPECT_EQ(result, ByteText("page"));
  EXPECT_NE(steps.work_thread, std::this_thread::get_id());
  EXPECT_EQ(steps.done_thread, steps.work_thread);
  EXPECT_TRUE(steps.done_after_work);
  EXPECT_EQ(steps.wait_thread, std::this_thread::get_id());
}

TEST(OwnThreadTest, WhatTheWorkThrewIsThrownAgainOnTheCaller) {
  Steps steps;
  try {
    // The signal must come even when the work throws, or Wait() would block forever and the test
    // would hang.
    RunOnOwnThread([]() -> ByteText { throw Failure("404 Not Found"); }, steps.SignalDone(),
                   steps.Wait());
    FAIL() << "nothing thrown";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Message(), ByteText("404 Not Found"));
  }
  EXPECT_EQ(steps.wait_thread, std::this_thread::get_id());
}

// A wait that gives up early must not leave the work running behind the caller.
TEST(OwnThreadTest, TheWorkHasEndedWhenAWaitThrows) {
  std::atomic<bool> work_ended = false;
  EXPECT_THROW(RunOnOwnThread(
                   [&] {
                     // The pause lets the wait throw while the work is still going, so work_ended
                     // is true afterwards only if the call waited for the thread.
                     std::this_thread::sleep_for(std::chrono::milliseconds(50));
                     work_ended = true;
                     return ByteText();
                   },
                   [] {}, [] { throw std::runtime_error("the wait failed"); }),
               std::runtime_error);
  EXPECT_TRUE(work_ended);
}

}  // namespace
}  // namespace jichuan
