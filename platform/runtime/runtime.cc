/*
 * Runs tasks on a fixed set of threads that share one asio context, and owns the pool that takes
 * blocking jobs. Construction starts the workers, which stay in the context's run loop while a
 * work guard holds it open. Destruction ends the pool first, then lets the loop drain.
 */
#include "platform/runtime/runtime.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "platform/runtime/fatal.h"

namespace orvek::platform::runtime {

Runtime& Runtime::global() {
  // Never destroyed: detached tasks may still run while the process exits.
  static Runtime* const runtime = new Runtime(Config{});
  return *runtime;
}

std::size_t Runtime::default_workers() {
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : count;
}

// The guard exists before the first worker calls run(), which would return at once on a context
// without work.
Runtime::Runtime(Config config)
    : context_(static_cast<int>(config.workers == 0 ? 1 : config.workers)),
      keep_running_(asio::make_work_guard(context_)),
      blocking_(config.max_blocking_threads, config.blocking_keep_alive) {
  const std::size_t count = config.workers == 0 ? 1 : config.workers;
  workers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    try {
      workers_.emplace_back([this] { context_.run(); });
    } catch (const std::system_error& error) {
      fatal(std::string("failed to spawn runtime worker thread: ") + error.what());
    }
  }
}

Runtime::~Runtime() {
  // Comes before the joins so that tasks waiting on dropped jobs still have workers to resume them
  // with kDropped.
  blocking_.shutdown();
  keep_running_.reset();
  for (std::thread& worker : workers_) worker.join();
}

void Runtime::report_task_exception(std::exception_ptr error) {
  // Null when the task ended normally.
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "runtime: a task ended with an exception: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "runtime: a task ended with an exception\n");
  }
}

}  // namespace orvek::platform::runtime
