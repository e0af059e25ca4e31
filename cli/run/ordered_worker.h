// Work done beside the run, in order: a run with a store records each page
// and writes its rows on a thread of its own while the next page is fetched.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace jichuan {

// Runs the jobs it is given one at a time, in the order given, on a thread of
// its own. A job that throws ends the work: the jobs after it never run, and
// what it threw is thrown on the giver's thread by the next Post or Finish.
class OrderedWorker {
 public:
  // At most `capacity` jobs wait (at least one); Post waits while they do,
  // so a slow job holds the giver back instead of piling work up.
  explicit OrderedWorker(std::size_t capacity);

  // Runs the jobs still waiting, unless one threw, and ends the thread.
  // Throws nothing: what a job threw that Finish did not give is dropped.
  ~OrderedWorker();

  OrderedWorker(const OrderedWorker&) = delete;
  OrderedWorker& operator=(const OrderedWorker&) = delete;

  // Gives `job` to run after those given before. Throws what an earlier job
  // threw, instead of taking `job`; once that was thrown, `job` is dropped.
  void Post(std::function<void()> job);

  // Returns once every job given has run. Throws what a job threw, once.
  void Finish();

 private:
  void Work();
  void RethrowFailure(std::unique_lock<std::mutex>& lock);

  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> waiting_;
  bool running_job_ = false;
  bool ending_ = false;
  // A job threw: no more run. What it threw waits in failure_ to be thrown.
  bool stopped_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace jichuan
