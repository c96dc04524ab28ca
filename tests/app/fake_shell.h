// An in-memory application, window and webview for exercising the program's
// hooks without a display. Records what the program asked of them.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/app.h"
#include "platform/shell/invocation.h"
#include "platform/shell/webview.h"
#include "platform/shell/window.h"

namespace orvek::app::testing {

namespace shell = platform::shell;

// Records what work run with the native webview asks of it; complete() plays
// the end of a navigation to the handlers installed.
class RecordingNative : public shell::NativeWebview {
 public:
  void disable_error_page() override { ++error_page_off; }
  // Handlers add up instead of replacing one another, so complete() reaches them in the order they
  // were installed.
  void on_navigation_completed(std::function<void(const shell::NavigationCompleted&)> h) override {
    handlers.push_back(std::move(h));
  }
  void navigate_to_string(const std::string& html) override { shown.push_back(html); }
  void* raw() override { return nullptr; }

  // Calls the handlers synchronously. They must not install further ones meanwhile, as push_back
  // may reallocate the vector being walked.
  void complete(bool success, int status) {
    for (auto& h : handlers) h({success, status});
  }
  int error_page_off = 0;
  std::vector<std::function<void(const shell::NavigationCompleted&)>> handlers;
  std::vector<std::string> shown;
};

// Keeps its address in a plain optional: a test empties url_ to play a webview that no longer
// answers, and navigate() fills it again. Native work is only queued, so none of it runs until a
// test calls run_queued().
class FakeWebview : public shell::Webview {
 public:
  explicit FakeWebview(std::string label, std::string url = "")
      : label_(std::move(label)), url_(std::move(url)) {}
  const std::string& label() const override { return label_; }
  std::expected<std::string, std::string> current_url() const override {
    if (!url_) return std::unexpected(std::string("webview is gone"));
    return *url_;
  }
  std::expected<void, std::string> navigate(const std::string& url) override {
    url_ = url;
    return {};
  }
  std::expected<void, std::string> clear_browsing_data() override { return {}; }
  std::expected<void, std::string> with_native(shell::NativeWork work) override {
    queued.push_back(std::move(work));
    return {};
  }

  // Runs the work queued so far, as the event loop would, with `native`.
  void run_queued(shell::NativeWebview& native) {
    // The batch is taken out before it runs, so work queued by one of its pieces waits for the
    // next call and does not disturb the loop.
    std::vector<shell::NativeWork> work = std::move(queued);
    // A moved-from vector is only promised to be valid, not empty, hence the explicit clear.
    queued.clear();
    for (auto& piece : work) piece(native);
  }

  std::string label_;
  std::optional<std::string> url_;
  std::vector<shell::NativeWork> queued;
};

// Answers queries from the settings it was created with or with fixed values. Requests such as
// show() or unmaximize() succeed without changing anything, so is_maximized() keeps telling what
// the settings asked for.
class FakeWindow : public shell::Window {
 public:
  // The parameter hides the member of the same name and has been moved from by the time webview_
  // is built, so the webview reads this->settings. That works because `settings` is declared
  // before webview_ and is therefore initialised first.
  explicit FakeWindow(shell::WindowSettings settings)
      : settings(std::move(settings)),
        webview_(std::make_shared<FakeWebview>(this->settings.label, this->settings.url.value)) {}
  const std::string& label() const override { return settings.label; }
  std::shared_ptr<shell::Webview> webview() const override { return webview_; }
  shell::Status show() override { return {}; }
  shell::Status hide() override { return {}; }
  shell::Status focus() override { return {}; }
  shell::Status close() override { return {}; }
  shell::Status set_decorations(bool) override { return {}; }
  shell::Status maximize() override { return {}; }
  shell::Status unmaximize() override { return {}; }
  shell::Status set_fullscreen(bool) override { return {}; }
  shell::Status set_inner_size(shell::LogicalSize) override { return {}; }
  shell::Status center() override { return {}; }
  shell::Status set_title(std::string) override { return {}; }
  std::expected<bool, std::string> is_maximized() const override { return settings.maximized; }
  std::expected<bool, std::string> is_fullscreen() const override { return false; }
  std::expected<bool, std::string> is_focused() const override { return true; }
  std::expected<bool, std::string> is_decorated() const override { return true; }
  std::expected<bool, std::string> is_visible() const override { return true; }
  std::expected<shell::LogicalSize, std::string> inner_size() const override {
    return settings.inner_size;
  }
  std::expected<std::string, std::string> title() const override { return settings.title; }
  std::expected<double, std::string> scale_factor() const override { return 1.0; }
  bool is_open() const override { return true; }
  // Only stores the handler. The fake raises no events itself, so a test plays one by calling an
  // entry of `handlers`.
  shell::Status on_window_event(shell::WindowEventHandler handler) override {
    handlers.push_back(std::move(handler));
    return {};
  }

  shell::WindowSettings settings;
  std::vector<shell::WindowEventHandler> handlers;
  // Gives tests the concrete type, whose url_ and queued are out of reach through webview().
  std::shared_ptr<FakeWebview> fake_webview() const { return webview_; }

 private:
  std::shared_ptr<FakeWebview> webview_;
};

// Has no event loop: post() runs the task before it returns and on_loop_thread() answers true from
// any thread. Windows are kept in `created` in order of creation, and nothing here removes them.
class FakeApp : public shell::App {
 public:
  explicit FakeApp(shell::Manifest manifest)
      : App(std::make_shared<const shell::Manifest>(std::move(manifest))) {}
  bool exit(int) override { return true; }
  bool post(shell::Task task) override {
    task();
    return true;
  }
  bool on_loop_thread() const override { return true; }
  // Labels are not checked for duplicates on creation; with two equal ones the window created
  // first is found.
  std::shared_ptr<shell::Window> find_window(std::string_view label) override {
    for (auto& window : created) {
      if (window->label() == label) return window;
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<shell::Window>> windows() override {
    return {created.begin(), created.end()};
  }
  std::expected<std::shared_ptr<shell::Window>, std::string> create_window(
      shell::WindowSettings settings) override {
    // Pushes buffered text out to the descriptor, so that the size read below includes what was
    // logged so far.
    std::fflush(stderr);
    struct stat written {};
    // -1 marks a failed fstat, a value no real size can have. The entry is added before the
    // refusal below, so refused calls are counted too.
    logged_before_create.push_back(::fstat(STDERR_FILENO, &written) == 0 ? written.st_size : -1);
    if (fail_create) return std::unexpected(std::string("window creation refused"));
    created.push_back(std::make_shared<FakeWindow>(std::move(settings)));
    return created.back();
  }
  std::expected<void, std::string> emit(std::string_view, const nlohmann::ordered_json&) override {
    return {};
  }

  bool fail_create = false;
  std::vector<std::shared_ptr<FakeWindow>> created;
  // For each create_window call, the bytes standard error held then: what was
  // logged before the window, while a test captures standard error to a file.
  std::vector<long> logged_before_create;
};

// One call through dispatch_command: whether it was handled and the reply,
// waited for when a task answers later.
struct CallResult {
  bool handled = false;
  // Empty when the call was not handled or no reply came in time. Set while `handled` is false, it
  // reports a call that was answered although dispatch_command declined it.
  std::optional<shell::Reply> reply;
};

CallResult call_command(const std::shared_ptr<FakeApp>& app, const std::string& name,
                        nlohmann::json args, std::shared_ptr<FakeWindow> window);

}  // namespace orvek::app::testing
