// The queue through which any thread hands work to the GTK event loop, in order.
//
// Work posted after the loop has ended is refused; work still queued when it ends is
// destroyed unrun, so whoever waits on it learns that the loop is gone.
#pragma once

#include <deque>
#include <expected>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/shell/task.h"

namespace orvek::platform::shell::gtk {

inline constexpr const char* kLoopGone = "the event loop is not running";

class LoopQueue {
 public:
  // Marks the calling thread as the loop thread and starts accepting work.
  void open();
  // Stops accepting work and destroys what is still queued.
  void close();
  bool post(Task task);
  bool on_loop_thread() const { return std::this_thread::get_id() == loop_thread_; }

  // Runs `fn` on the loop thread and answers its result; `fn` returns std::expected<T,
  // std::string>. On the loop thread it runs at once.
  template <class F>
  auto run(F fn) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (on_loop_thread()) return fn();
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> future = promise->get_future();
    Fulfil<R> fulfil{promise};
    bool posted = post([fulfil = std::move(fulfil), fn = std::move(fn)]() mutable {
      fulfil.set(fn());
    });
    if (!posted) return std::unexpected(std::string(kLoopGone));
    return future.get();
  }

  // Like run(), for work that finishes later: `start` receives a completion to call once,
  // on the loop thread. On the loop thread itself the loop is iterated until it completes.
  template <class R, class F>
  R run_async(F start);

 private:
  // Sets the promise once; when destroyed unset it answers that the loop is gone.
  template <class R>
  struct Fulfil {
    std::shared_ptr<std::promise<R>> promise;
    bool done = false;
    Fulfil(std::shared_ptr<std::promise<R>> p) : promise(std::move(p)) {}
    Fulfil(Fulfil&& o) noexcept : promise(std::move(o.promise)), done(o.done) { o.done = true; }
    Fulfil& operator=(Fulfil&&) = delete;
    void set(R value) {
      if (done) return;
      done = true;
      promise->set_value(std::move(value));
    }
    ~Fulfil() {
      if (!done && promise) promise->set_value(std::unexpected(std::string(kLoopGone)));
    }
  };

  static int drain(void* self);

  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool open_ = false;
  unsigned drain_source_ = 0;
  std::thread::id loop_thread_;
};

// Iterates the default main context once, blocking; for waiting on the loop thread.
void iterate_loop_once();

template <class R, class F>
R LoopQueue::run_async(F start) {
  if (on_loop_thread()) {
    auto result = std::make_shared<std::optional<R>>();
    start([result](R r) {
      if (!*result) *result = std::move(r);
    });
    while (!*result) iterate_loop_once();
    return std::move(**result);
  }
  auto promise = std::make_shared<std::promise<R>>();
  std::future<R> future = promise->get_future();
  auto fulfil = std::make_shared<Fulfil<R>>(promise);
  bool posted = post([fulfil, start = std::move(start)]() mutable {
    start([fulfil](R r) { fulfil->set(std::move(r)); });
  });
  if (!posted) return std::unexpected(std::string(kLoopGone));
  fulfil.reset();
  return future.get();
}

}  // namespace orvek::platform::shell::gtk
