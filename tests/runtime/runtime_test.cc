#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvek::platform::runtime {
namespace {

using namespace std::chrono_literals;

// Generous bound that only turns a deadlock into a failure; never a timing check.
constexpr auto kDeadlock = 20s;

// A one-way gate a job can wait at; the waiter gives up after kDeadlock.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  bool wait() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, kDeadlock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Counts arrivals and lets everyone through once `expected` have arrived.
class Rendezvous {
 public:
  explicit Rendezvous(int expected) : expected_(expected) {}
  bool arrive_and_wait() {
    std::unique_lock lock(mutex_);
    if (++arrived_ >= expected_) cv_.notify_all();
    return cv_.wait_for(lock, kDeadlock, [&] { return arrived_ >= expected_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int arrived_ = 0;
  const int expected_;
};

Runtime::Config small_config(std::size_t workers, std::size_t blocking) {
  return Runtime::Config{.workers = workers,
                         .max_blocking_threads = blocking,
                         .blocking_keep_alive = std::chrono::milliseconds(200)};
}

TEST(RuntimeTest, TasksAwaitingBlockingJobsLeaveTheirWorkersFree) {
  // Two workers, sixteen tasks whose jobs only finish once all sixteen are
  // running at the same time. If awaiting a job held up a worker, no more
  // than two jobs could ever start and the rendezvous would fail.
  constexpr int kTasks = 16;
  Runtime rt(small_config(2, kTasks));
  Rendezvous all_running(kTasks);
  Gate finish;
  std::atomic<int> met{0};
  std::vector<std::promise<JobResult<bool>>> results(kTasks);
  for (int i = 0; i < kTasks; ++i) {
    rt.spawn([&, i]() -> asio::awaitable<void> {
      auto result = co_await rt.spawn_blocking([&] {
        const bool ok = all_running.arrive_and_wait();
        if (ok) ++met;
        return ok && finish.wait();
      });
      results[i].set_value(result);
    });
  }
  // While every job is blocked, a further task still gets a worker.
  std::promise<void> other_ran;
  rt.spawn([&]() -> asio::awaitable<void> {
    other_ran.set_value();
    co_return;
  });
  EXPECT_EQ(other_ran.get_future().wait_for(kDeadlock), std::future_status::ready);
  finish.open();
  for (auto& result : results) {
    auto value = result.get_future().get();
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(*value);
  }
  EXPECT_EQ(met.load(), kTasks);
}

TEST(RuntimeTest, JobRunsOffTheWorkerAndTheTaskResumesOnAWorker) {
  Runtime rt(small_config(1, 4));
  std::promise<std::thread::id> worker_before;
  std::promise<std::thread::id> job_thread;
  std::promise<std::thread::id> worker_after;
  rt.spawn([&]() -> asio::awaitable<void> {
    worker_before.set_value(std::this_thread::get_id());
    auto id = co_await rt.spawn_blocking([] { return std::this_thread::get_id(); });
    job_thread.set_value(*id);
    worker_after.set_value(std::this_thread::get_id());
  });
  const auto before = worker_before.get_future().get();
  const auto job = job_thread.get_future().get();
  const auto after = worker_after.get_future().get();
  EXPECT_NE(job, before);
  // One worker thread: the task must come back to it, not stay on the job's thread.
  EXPECT_EQ(after, before);
}

TEST(RuntimeTest, EveryResultArrivesExactlyOnceWithItsOwnValue) {
  constexpr int kTasks = 300;
  Runtime rt(small_config(3, 8));
  std::vector<std::atomic<int>> deliveries(kTasks);
  std::vector<int> values(kTasks, -1);
  std::atomic<int> finished{0};
  std::promise<void> all_done;
  for (int i = 0; i < kTasks; ++i) {
    rt.spawn([&, i]() -> asio::awaitable<void> {
      // A move-only input and a move-only value cross the pool and back.
      auto input = std::make_unique<int>(i);
      auto job = [input = std::move(input)] { return std::make_unique<int>(*input * 2); };
      auto result = co_await rt.spawn_blocking(std::move(job));
      ++deliveries[i];
      values[i] = result.has_value() ? **result : -2;
      if (++finished == kTasks) all_done.set_value();
    });
  }
  ASSERT_EQ(all_done.get_future().wait_for(kDeadlock), std::future_status::ready);
  for (int i = 0; i < kTasks; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(deliveries[i].load(), 1);
    EXPECT_EQ(values[i], i * 2);
  }
}

TEST(RuntimeTest, AThrowingJobIsAFailureOfItsTaskOnly) {
  Runtime rt(small_config(2, 4));
  struct Outcome {
    JobResult<std::string> thrown_std;
    JobResult<std::string> thrown_other;
    JobResult<void> plain;
  };
  std::promise<Outcome> outcome;
  rt.spawn([&]() -> asio::awaitable<void> {
    Outcome o{
        .thrown_std = co_await rt.spawn_blocking(
            []() -> std::string { throw std::runtime_error("lock file vanished"); }),
        .thrown_other = co_await rt.spawn_blocking([]() -> std::string { throw 7; }),
        .plain = co_await rt.spawn_blocking([] {}),
    };
    outcome.set_value(std::move(o));
  });
  auto o = outcome.get_future().get();
  ASSERT_FALSE(o.thrown_std.has_value());
  EXPECT_EQ(o.thrown_std.error(), JobError::kThrew);
  ASSERT_FALSE(o.thrown_other.has_value());
  EXPECT_EQ(o.thrown_other.error(), JobError::kThrew);
  // The pool thread that saw the exceptions still runs jobs.
  EXPECT_TRUE(o.plain.has_value());
}

TEST(RuntimeTest, ShutdownReportsQueuedJobsAsDroppedAndFinishesRunningOnes) {
  auto rt = std::make_unique<Runtime>(small_config(2, 1));
  Gate release;
  std::promise<void> first_started;
  std::promise<JobResult<int>> first;
  std::promise<JobResult<int>> second;
  std::atomic<bool> second_ran{false};

  rt->spawn([&, r = rt.get()]() -> asio::awaitable<void> {
    first.set_value(co_await r->spawn_blocking([&] {
      first_started.set_value();
      return release.wait() ? 1 : -1;
    }));
  });
  first_started.get_future().wait();
  // The only blocking thread is busy, so this job waits in the queue (or, if
  // the shutdown gets there first, is refused); either way it never runs.
  rt->spawn([&, r = rt.get()]() -> asio::awaitable<void> {
    second.set_value(co_await r->spawn_blocking([&] {
      second_ran = true;
      return 2;
    }));
  });

  std::jthread teardown([&] { rt.reset(); });
  auto second_result = second.get_future().get();
  ASSERT_FALSE(second_result.has_value());
  EXPECT_EQ(second_result.error(), JobError::kDropped);
  release.open();
  teardown.join();
  EXPECT_FALSE(second_ran.load());
  EXPECT_EQ(first.get_future().get(), JobResult<int>(1));
}

TEST(RuntimeTest, AnExceptionLeavingATaskDoesNotStopTheWorkers) {
  Runtime rt(small_config(1, 1));
  rt.spawn([]() -> asio::awaitable<void> {
    throw std::runtime_error("task failed");
    co_return;
  });
  std::promise<void> later;
  rt.spawn([&]() -> asio::awaitable<void> {
    later.set_value();
    co_return;
  });
  EXPECT_EQ(later.get_future().wait_for(kDeadlock), std::future_status::ready);
}

TEST(RuntimeTest, GlobalIsOneRuntime) {
  Runtime& a = Runtime::global();
  EXPECT_EQ(&a, &Runtime::global());
  std::promise<int> done;
  a.spawn([&]() -> asio::awaitable<void> {
    done.set_value(*co_await Runtime::global().spawn_blocking([] { return 5; }));
  });
  EXPECT_EQ(done.get_future().get(), 5);
}

}  // namespace
}  // namespace orvek::platform::runtime
