// A thread the runtime cannot start stops the process with a message.
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <cstddef>

#include "platform/runtime/blocking_pool.h"
#include "platform/runtime/runtime.h"

namespace orvek::platform::runtime {
namespace {

// Makes every later thread ask for a stack no system can map, so starting it fails.
void make_thread_creation_fail() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, std::size_t{1} << 46);
  pthread_setattr_default_np(&attr);
  pthread_attr_destroy(&attr);
}

TEST(ThreadFailureDeathTest, WorkerAndBlockingThreadsThatCannotStartAbortWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        make_thread_creation_fail();
        Runtime rt(Runtime::Config{.workers = 1});
      },
      "failed to spawn runtime worker thread: ");
  EXPECT_DEATH(
      {
        BlockingPool pool(4, std::chrono::seconds(1));
        make_thread_creation_fail();
        pool.submit([] {});
      },
      "failed to spawn blocking thread: ");
}

}  // namespace
}  // namespace orvek::platform::runtime
