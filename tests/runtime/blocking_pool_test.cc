#include "platform/runtime/blocking_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace orvek::platform::runtime {
namespace {

using namespace std::chrono_literals;

// Runs `count` jobs that each wait until `count` are inside at once: proof that
// the pool starts threads on demand instead of queueing them behind each other.
bool all_jobs_run_together(BlockingPool& pool, int count) {
  std::mutex mutex;
  std::condition_variable cv;
  int inside = 0;
  int passed = 0;
  int finished = 0;
  for (int i = 0; i < count; ++i) {
    pool.submit([&] {
      std::unique_lock lock(mutex);
      ++inside;
      cv.notify_all();
      if (cv.wait_for(lock, 20s, [&] { return inside >= count; })) ++passed;
      ++finished;
      cv.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  cv.wait_for(lock, 40s, [&] { return finished == count; });
  return passed == count;
}

TEST(BlockingPoolTest, GrowsForConcurrentJobsAndAgainAfterIdleThreadsEnd) {
  BlockingPool pool(8, 50ms);
  EXPECT_TRUE(all_jobs_run_together(pool, 8));
  // Let the idle threads time out; the pool must start fresh ones.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(all_jobs_run_together(pool, 8));
}

TEST(BlockingPoolTest, JobsBeyondTheCapWaitAndStillRun) {
  BlockingPool pool(2, 1s);
  std::mutex mutex;
  std::condition_variable cv;
  int running = 0;
  int peak = 0;
  int done = 0;
  for (int i = 0; i < 20; ++i) {
    pool.submit([&] {
      {
        std::lock_guard lock(mutex);
        peak = std::max(peak, ++running);
      }
      std::this_thread::sleep_for(1ms);
      std::lock_guard lock(mutex);
      --running;
      ++done;
      cv.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(cv.wait_for(lock, 20s, [&] { return done == 20; }));
  EXPECT_LE(peak, 2);
}

TEST(BlockingPoolTest, JobsSubmittedAfterShutdownAreDestroyedUnrun) {
  BlockingPool pool(2, 1s);
  pool.shutdown();
  auto witness = std::make_shared<int>(0);
  std::weak_ptr<int> watch = witness;
  bool ran = false;
  pool.submit([&ran, w = std::move(witness)] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());
  pool.shutdown();  // a second shutdown is harmless
}

}  // namespace
}  // namespace orvek::platform::runtime
