// The asynchronous runtime: a pool of worker threads that run tasks (asio
// coroutines) and a blocking pool that runs jobs. A task hands blocking work to
// the pool with spawn_blocking and awaits the result without holding up its
// worker thread:
//
//   runtime.spawn([input = std::move(input)]() -> asio::awaitable<void> {
//     auto result = co_await Runtime::global().spawn_blocking(
//         [input] { return slow_work(input); });
//     if (!result) { /* the job threw or was dropped */ }
//   });
//
// With GCC 12, build a job that captures by move (`[x = std::move(x)]`) as a
// named local and pass it with std::move: such a lambda written as a temporary
// inside the co_await expression is destroyed twice by that compiler.
//
// Thread safety: spawn and spawn_blocking may be called from any thread. A task
// resumes on a worker thread, never on the blocking thread that ran its job.
// A thread the runtime cannot start stops the process with a message.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/blocking_pool.h"

namespace orvek::platform::runtime {

// Why a job gave no result.
enum class JobError {
  kThrew,    // the job ended with an exception
  kDropped,  // the job was destroyed without running to its end (the runtime shut down)
};

template <typename T>
using JobResult = std::expected<T, JobError>;

class Runtime {
 public:
  struct Config {
    std::size_t workers = default_workers();
    std::size_t max_blocking_threads = 512;
    std::chrono::milliseconds blocking_keep_alive = std::chrono::seconds(10);
  };

  // The process's runtime, started on first use and never torn down.
  static Runtime& global();

  explicit Runtime(Config config);
  // Drops the blocking jobs still queued (their tasks see kDropped), waits for
  // the running jobs, then lets the workers run until no task is left.
  ~Runtime();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::any_io_executor executor() { return context_.get_executor(); }

  // Starts a detached task. `make_task` returns an asio::awaitable<void>; it is
  // kept alive (captures included) until the task ends. An exception leaving
  // the task is written to standard error and goes no further.
  template <typename MakeTask>
  requires std::same_as<std::invoke_result_t<MakeTask&>, asio::awaitable<void>>
  void spawn(MakeTask make_task) {
    asio::co_spawn(context_, std::move(make_task), &Runtime::report_task_exception);
  }

  // Runs `job` on the blocking pool and resumes the awaiting task on its
  // worker with the job's value, or with a JobError when the job threw or was
  // dropped. The result is delivered exactly once.
  template <typename Job>
  asio::awaitable<JobResult<std::invoke_result_t<Job&>>> spawn_blocking(Job job) {
    using Result = JobResult<std::invoke_result_t<Job&>>;
    return asio::async_initiate<const asio::use_awaitable_t<>, void(Result)>(
        [this](auto handler, Job job) {
          auto delivery = std::make_unique<Delivery<decltype(handler), Result>>(std::move(handler));
          blocking_.submit([job = std::move(job), delivery = std::move(delivery)]() mutable {
            delivery->deliver(run_job<Result>(job));
          });
        },
        asio::use_awaitable, std::move(job));
  }

 private:
  static std::size_t default_workers();
  static void report_task_exception(std::exception_ptr error);

  template <typename Result, typename Job>
  static Result run_job(Job& job) {
    try {
      if constexpr (std::is_void_v<typename Result::value_type>) {
        job();
        return Result();
      } else {
        return Result(job());
      }
    } catch (...) {
      return std::unexpected(JobError::kThrew);
    }
  }

  // Owns the awaiting task's completion handler. Whatever happens to the job,
  // the handler is invoked once: with the job's result, or with kDropped when
  // the job is destroyed unrun. It is always invoked on the task's executor.
  template <typename Handler, typename Result>
  class Delivery {
   public:
    explicit Delivery(Handler handler)
        : work_(asio::make_work_guard(asio::get_associated_executor(handler))),
          handler_(std::move(handler)) {}
    ~Delivery() {
      if (handler_) deliver(std::unexpected(JobError::kDropped));
    }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    void deliver(Result result) {
      if (!handler_) return;
      Handler handler = std::move(*handler_);
      handler_.reset();
      asio::post(work_.get_executor(),
                 [handler = std::move(handler), result = std::move(result)]() mutable {
                   std::move(handler)(std::move(result));
                 });
      work_.reset();
    }

   private:
    asio::executor_work_guard<asio::associated_executor_t<Handler>> work_;
    std::optional<Handler> handler_;
  };

  asio::io_context context_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keep_running_;
  BlockingPool blocking_;
  std::vector<std::thread> workers_;
};

}  // namespace orvek::platform::runtime
