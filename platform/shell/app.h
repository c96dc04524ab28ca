// The running application: windows, events, managed state, the event loop and exit.
//
// Thread rule: every operation may be called from any thread. Window creation and lookup on
// another thread are carried to the event loop and waited for. Event listeners inside the
// program run on the thread that emits.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/manifest.h"
#include "platform/shell/state.h"
#include "platform/shell/task.h"
#include "platform/shell/window.h"

namespace orvek::platform::shell {

using ListenerId = std::uint64_t;
using EventListener = std::function<void(std::string_view event, const nlohmann::json& payload)>;

class App {
 public:
  virtual ~App() = default;

  const Manifest& manifest() const { return *manifest_; }
  StateRegistry& state() { return state_; }

  // Asks the event loop to close every window and end with `code`. True when the request
  // reached a running loop; false when the loop is already gone (the caller may then end the
  // process itself).
  virtual bool exit(int code) = 0;

  // Queues `task` for the event loop; false (and `task` destroyed unrun) when the loop is gone.
  virtual bool post(Task task) = 0;
  // True on the thread that runs the event loop.
  virtual bool on_loop_thread() const = 0;

  virtual std::shared_ptr<Window> find_window(std::string_view label) = 0;
  virtual std::vector<std::shared_ptr<Window>> windows() = 0;
  virtual std::expected<std::shared_ptr<Window>, std::string> create_window(
      WindowSettings settings) = 0;

  // Sends `event` with `payload` to the listeners of every page and of the program.
  virtual std::expected<void, std::string> emit(std::string_view event,
                                                const nlohmann::ordered_json& payload) = 0;
  ListenerId listen(std::string event, EventListener listener);
  void unlisten(ListenerId id);

 protected:
  explicit App(std::shared_ptr<const Manifest> manifest) : manifest_(std::move(manifest)) {}
  // Runs the program's listeners of `event`.
  void notify_listeners(std::string_view event, const nlohmann::json& payload);

 private:
  struct Listener {
    ListenerId id;
    std::string event;
    std::shared_ptr<EventListener> fn;
  };
  std::shared_ptr<const Manifest> manifest_;
  StateRegistry state_;
  std::mutex listeners_mutex_;
  std::vector<Listener> listeners_;
  ListenerId next_listener_ = 1;
};

}  // namespace orvek::platform::shell
