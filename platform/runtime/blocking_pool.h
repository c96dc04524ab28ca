// A pool of threads for jobs that block (waiting for a lock, a network reply,
// the credential store). Threads are started on demand up to a cap and end
// after staying idle for a while, so a burst of slow jobs does not queue
// behind each other and an idle program holds no blocking threads.
//
// Thread safety: every member may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace orvek::platform::runtime {

class BlockingPool {
 public:
  using Job = std::move_only_function<void()>;

  BlockingPool(std::size_t max_threads, std::chrono::milliseconds keep_alive);
  // Drops the jobs still queued (destroying them unrun) and waits for the
  // running ones to end.
  ~BlockingPool();

  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues `job`. After shutdown() the job is destroyed unrun. A thread that
  // cannot be started stops the process.
  void submit(Job job);

  // Stops taking jobs, drops the queued ones and joins every thread.
  // Idempotent.
  void shutdown();

 private:
  struct Worker {
    std::thread thread;
    bool done = false;
  };

  void run(Worker* self);
  void reap_locked();

  const std::size_t max_threads_;
  const std::chrono::milliseconds keep_alive_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::list<Worker> workers_;
  std::size_t live_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace orvek::platform::runtime
