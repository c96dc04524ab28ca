#include "platform/runtime/blocking_pool.h"

#include <string>
#include <system_error>
#include <utility>

#include "platform/runtime/fatal.h"

namespace orvek::platform::runtime {

BlockingPool::BlockingPool(std::size_t max_threads, std::chrono::milliseconds keep_alive)
    : max_threads_(max_threads == 0 ? 1 : max_threads), keep_alive_(keep_alive) {}

BlockingPool::~BlockingPool() { shutdown(); }

void BlockingPool::submit(Job job) {
  std::unique_lock lock(mutex_);
  if (stopping_) {
    lock.unlock();
    return;  // `job` is destroyed here, unrun.
  }
  queue_.push_back(std::move(job));
  // A thread already waiting takes it; otherwise start one while under the cap.
  if (idle_ >= queue_.size() || live_ >= max_threads_) {
    wake_.notify_one();
    return;
  }
  reap_locked();
  Worker& worker = workers_.emplace_back();
  try {
    worker.thread = std::thread(&BlockingPool::run, this, &worker);
  } catch (const std::system_error& error) {
    fatal(std::string("failed to spawn blocking thread: ") + error.what());
  }
  ++live_;
}

void BlockingPool::run(Worker* self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty() && !stopping_) {
      ++idle_;
      const bool woken =
          wake_.wait_for(lock, keep_alive_, [&] { return !queue_.empty() || stopping_; });
      --idle_;
      if (!woken) break;
    }
    if (stopping_ || queue_.empty()) break;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // Whatever the job owns goes before the next one starts.
    lock.lock();
  }
  --live_;
  self->done = true;
}

void BlockingPool::reap_locked() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    // The thread set `done` as its last step under the lock; joining it is short.
    it->thread.join();
    it = workers_.erase(it);
  }
}

void BlockingPool::shutdown() {
  std::deque<Job> dropped;
  std::list<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
    workers.swap(workers_);
  }
  wake_.notify_all();
  // Dropping outside the lock: a dropped job may report its failure, which can
  // lead to more submissions (refused now that the pool is stopping).
  dropped.clear();
  for (Worker& worker : workers) worker.thread.join();
}

}  // namespace orvek::platform::runtime
