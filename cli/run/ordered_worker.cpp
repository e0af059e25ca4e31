/*
 * Runs queued jobs on one thread, with a mutex over the shared state and a single condition
 * variable that wakes both sides. Post adds to the queue, Work takes jobs off and runs them with
 * the lock released, and Finish waits for them to end. An exception from a job is kept in failure_
 * until Post or Finish throws it.
 */
#include "cli/run/ordered_worker.h"

#include <algorithm>
#include <utility>

namespace jichuan {

OrderedWorker::OrderedWorker(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)), thread_([this] { Work(); }) {}

OrderedWorker::~OrderedWorker() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void OrderedWorker::Post(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopped_ || waiting_.size() < capacity_; });
  if (stopped_) return RethrowFailure(lock);
  waiting_.push_back(std::move(job));
  changed_.notify_all();
}

void OrderedWorker::Finish() {
  std::unique_lock lock(mutex_);
  // A job leaves waiting_ before it runs, so an empty queue alone does not mean the work is done.
  changed_.wait(lock, [this] { return stopped_ || (waiting_.empty() && !running_job_); });
  if (stopped_) RethrowFailure(lock);
}

void OrderedWorker::RethrowFailure(std::unique_lock<std::mutex>& lock) {
  std::exception_ptr failure = std::exchange(failure_, nullptr);
  lock.unlock();
  if (failure) std::rethrow_exception(failure);
}

void OrderedWorker::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    // Testing the queue rather than ending_ lets jobs still waiting at destruction run first.
    if (waiting_.empty()) return;
    std::function<void()> job = std::move(waiting_.front());
    waiting_.pop_front();
    running_job_ = true;
    // A giver may be waiting for the room just made.
    changed_.notify_all();
    lock.unlock();
    std::exception_ptr thrown;
    try {
      job();
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    running_job_ = false;
    if (thrown) {
      failure_ = thrown;
      stopped_ = true;
      waiting_.clear();
    }
    changed_.notify_all();
    if (stopped_) return;
  }
}

}  // namespace jichuan
