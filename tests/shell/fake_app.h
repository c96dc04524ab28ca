// A test backend: an App without windows whose loop is a queue the test drains.
#pragma once

#include <deque>
#include <memory>

#include "platform/shell/app.h"

namespace orvek::platform::shell::testing {

// Nothing here waits on a real event loop: a posted task lies in `tasks` until the test runs it,
// and an exit code is noted while the process goes on.
class FakeApp : public App {
 public:
  FakeApp() : App(std::make_shared<Manifest>()) {}
  bool exit(int code) override {
    exit_code = code;
    return true;
  }
  bool post(Task task) override {
    tasks.push_back(std::move(task));
    return true;
  }
  // True on whatever thread asks, worker threads included.
  bool on_loop_thread() const override { return true; }
  std::shared_ptr<Window> find_window(std::string_view) override { return nullptr; }
  std::vector<std::shared_ptr<Window>> windows() override { return {}; }
  std::expected<std::shared_ptr<Window>, std::string> create_window(WindowSettings) override {
    return std::unexpected(std::string("no windows here"));
  }
  std::expected<void, std::string> emit(std::string_view event,
                                        const nlohmann::ordered_json& payload) override {
    // Listeners are notified inside emit, not through the task queue; no window is told.
    notify_listeners(event, payload);
    return {};
  }

  std::deque<Task> tasks;
  std::optional<int> exit_code;
};

// An invocation whose replies land in `replies`.
inline Invocation make_call(std::string name, nlohmann::json args,
                            std::shared_ptr<std::vector<Reply>> replies,
                            std::shared_ptr<App> app = std::make_shared<FakeApp>()) {
  CallOrigin origin{"main", "main", "https://app.orvek.example/", true, std::move(name)};
  InvokeBody body;
  body.json = std::move(args);
  // The sink holds its own reference to the vector, so a reply sent as the invocation is
  // destroyed, or from another thread, still has somewhere to land.
  return Invocation(std::move(origin), std::move(body), nullptr, nullptr, std::move(app),
                    [replies](Reply r) { replies->push_back(std::move(r)); });
}

}  // namespace orvek::platform::shell::testing
