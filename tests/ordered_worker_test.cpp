#include "cli/run/ordered_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace jichuan {
namespace {

using namespace std::chrono_literals;

// What the jobs did, in the order they did it, read once they are done.
struct JobLog {
  std::mutex mutex;
  std::vector<int> done;

  std::function<void()> Job(int number) {
    return [this, number] {
      std::lock_guard lock(mutex);
      done.push_back(number);
    };
  }
};

TEST(OrderedWorkerTest, RunsEveryJobInTheOrderGivenByFinish) {
  JobLog log;
  OrderedWorker worker(2);
  std::vector<int> given;
  for (int i = 0; i < 200; ++i) {
    worker.Post(log.Job(i));
    given.push_back(i);
  }
  worker.Finish();
  EXPECT_EQ(log.done, given);
}

TEST(OrderedWorkerTest, RunsTheJobsStillWaitingWhenDestroyed) {
  JobLog log;
  {
    OrderedWorker worker(8);
    for (int i = 0; i < 5; ++i) worker.Post(log.Job(i));
  }
  EXPECT_EQ(log.done, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A slow job holds the giver back once `capacity` jobs wait behind it.
TEST(OrderedWorkerTest, PostWaitsWhileTheQueueIsFull) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  OrderedWorker worker(1);
  worker.Post([released] { released.wait(); });
  // The first job may still be waiting to start: two fill the queue for sure.
  worker.Post([] {});
  std::atomic<bool> posted = false;
  std::thread giver([&] {
    worker.Post([] {});
    posted = true;
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(posted);
  release.set_value();
  giver.join();
  EXPECT_TRUE(posted);
  worker.Finish();
}

// The giver hears of a failed job at its next call, once; no later job runs.
TEST(OrderedWorkerTest, AJobThatThrowsEndsTheWork) {
  struct Case {
    const char* name;
    bool through_finish;
  };
  for (const Case& c : {Case{"next Post", false}, Case{"Finish", true}}) {
    SCOPED_TRACE(c.name);
    JobLog log;
    OrderedWorker worker(4);
    worker.Post(log.Job(1));
    worker.Post([] { throw std::runtime_error("the output is gone"); });
    try {
      // The worker may have thrown already, so any Post may be the one to tell.
      worker.Post(log.Job(3));
      if (c.through_finish) {
        worker.Finish();
      } else {
        for (int i = 0; i < 1000; ++i) worker.Post(log.Job(4));
      }
      ADD_FAILURE() << "nothing was thrown";
    } catch (const std::runtime_error& thrown) {
      EXPECT_STREQ(thrown.what(), "the output is gone");
    }
    worker.Post(log.Job(5));
    EXPECT_NO_THROW(worker.Finish());
    EXPECT_EQ(log.done, std::vector<int>{1});
  }
}

}  // namespace
}  // namespace jichuan
