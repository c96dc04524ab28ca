// A test backend with windows: the shell's FakeApp loop and event listeners, plus windows
// whose states the test sets and whose calls it counts.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/shell/app.h"
#include "platform/shell/invocation.h"
#include "platform/shell/webview.h"
#include "platform/shell/window.h"

namespace orvek::platform::shell::testing {

// Provides an in-memory webview, window and application, and a helper that sends a command to a
// facility handler and collects the reply. FakeWindowApp holds its windows by label, and a window
// creates its webview under the same label. Window state sits in public fields that tests may set
// directly, while calls that read or change it go through get and live, which fail once open is
// false. Caller looks up the calling window by label, builds the invocation around it, runs the
// handler on the current thread and returns what was answered.
class FakeWebview : public Webview {
 public:
  explicit FakeWebview(std::string label) : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  std::expected<std::string, std::string> current_url() const override { return url; }
  std::expected<void, std::string> navigate(const std::string& to) override {
    url = to;
    return {};
  }
  std::expected<void, std::string> clear_browsing_data() override { return {}; }
  // The work is dropped without being run, so code that needs a native webview takes its error
  // path here.
  std::expected<void, std::string> with_native(NativeWork) override {
    return std::unexpected(std::string("no native webview"));
  }
  // Starts as the same address that Caller::call gives as the origin of a call; navigate replaces
  // it without checking the text.
  std::string url = "https://app.orvek.example/";

 private:
  std::string label_;
};

class FakeWindow : public Window {
 public:
  explicit FakeWindow(std::string label)
      : label_(label), webview_(std::make_shared<FakeWebview>(label)) {}

  const std::string& label() const override { return label_; }
  std::shared_ptr<Webview> webview() const override { return webview_; }
  Status show() override {
    return live([&] { visible = true; });
  }
  Status hide() override {
    return live([&] { visible = false; });
  }
  Status focus() override {
    return live([&] { focused = true; });
  }
  // The flag is cleared inside live, so the first close succeeds and a second one gets the
  // closed-window error. The object itself stays in the application's map and can still be found
  // by label.
  Status close() override {
    return live([&] { open = false; });
  }
  Status set_decorations(bool on) override {
    return live([&] { decorated = on; });
  }
  Status maximize() override {
    // Counts calls and not changes: maximizing a window that is already maximized still adds one.
    return live([&] { maximized = true, ++maximize_calls; });
  }
  Status unmaximize() override {
    return live([&] { maximized = false, ++unmaximize_calls; });
  }
  Status set_fullscreen(bool on) override {
    return live([&] { fullscreen = on; });
  }
  Status set_inner_size(LogicalSize s) override {
    return live([&] { size = s; });
  }
  Status center() override {
    // There is no position to change, but passing through live still makes the call fail on a
    // closed window.
    return live([] {});
  }
  Status set_title(std::string t) override {
    return live([&] { title_text = t; });
  }
  std::expected<bool, std::string> is_maximized() const override { return get(maximized); }
  std::expected<bool, std::string> is_fullscreen() const override { return get(fullscreen); }
  std::expected<bool, std::string> is_focused() const override { return get(focused); }
  std::expected<bool, std::string> is_decorated() const override { return get(decorated); }
  std::expected<bool, std::string> is_visible() const override { return get(visible); }
  std::expected<LogicalSize, std::string> inner_size() const override { return get(size); }
  std::expected<std::string, std::string> title() const override { return get(title_text); }
  std::expected<double, std::string> scale_factor() const override { return get(scale); }
  std::expected<WindowFrame, std::string> frame() const override { return get(frame_value); }
  // Reads the flag directly, because get would turn a closed window into an error instead of
  // false.
  bool is_open() const override { return open; }
  // The handler is dropped, so window events are never reported, and the call succeeds even on a
  // closed window.
  Status on_window_event(WindowEventHandler) override { return {}; }

  bool open = true;
  bool maximized = false, fullscreen = false, focused = true, decorated = true, visible = true;
  LogicalSize size{1280, 800};
  std::string title_text = "Ternavo";
  double scale = 2;
  // Not tied to size: set_inner_size leaves this value alone, so a test that needs the two to
  // agree has to set both.
  WindowFrame frame_value{{10, 40}, {8, 10}, {1284, 832}, false};
  int maximize_calls = 0, unmaximize_calls = 0;

 private:
  // Runs the change only while the window is open; on a closed window no field moves, the call
  // counters included.
  template <class F>
  Status live(F f) {
    if (!open) return std::unexpected(std::string("the window is closed"));
    f();
    return {};
  }
  template <class T>
  std::expected<T, std::string> get(const T& value) const {
    if (!open) return std::unexpected(std::string("the window is closed"));
    return value;
  }
  std::string label_;
  std::shared_ptr<FakeWebview> webview_;
};

class FakeWindowApp : public App {
 public:
  explicit FakeWindowApp(std::shared_ptr<const Manifest> manifest) : App(std::move(manifest)) {}
  bool exit(int) override { return true; }
  // Answers that the task was not taken and drops it. Since on_loop_thread is always true, code
  // that asks for the thread first can do its work directly.
  bool post(Task) override { return false; }
  bool on_loop_thread() const override { return true; }
  // The map is keyed by std::string, so the view is copied for the look-up. An unknown label gives
  // null.
  std::shared_ptr<Window> find_window(std::string_view label) override {
    auto it = windows_.find(std::string(label));
    return it == windows_.end() ? nullptr : it->second;
  }
  std::vector<std::shared_ptr<Window>> windows() override {
    std::vector<std::shared_ptr<Window>> all;
    // The map is sorted by label, so "main" comes before "second" whichever was added first.
    for (auto& [label, window] : windows_) all.push_back(window);
    return all;
  }
  std::expected<std::shared_ptr<Window>, std::string> create_window(WindowSettings) override {
    return std::unexpected(std::string("no new windows here"));
  }
  std::expected<void, std::string> emit(std::string_view event,
                                        const nlohmann::ordered_json& payload) override {
    // Recorded before the listeners run, so a listener that looks at emitted already finds its own
    // event. The copy turns ordered JSON into plain JSON, which sorts object keys, so the order of
    // the keys is not kept here.
    emitted.emplace_back(std::string(event), payload);
    notify_listeners(event, payload);
    return {};
  }

  std::shared_ptr<FakeWindow> add_window(const std::string& label) {
    auto window = std::make_shared<FakeWindow>(label);
    // Adding a label again replaces the window in the map, while pointers handed out earlier keep
    // the old one alive.
    windows_[label] = window;
    return window;
  }

  std::vector<std::pair<std::string, nlohmann::json>> emitted;

 private:
  std::map<std::string, std::shared_ptr<FakeWindow>> windows_;
};

// Calls facility commands from the window "main" and hands back each reply.
class Caller {
 public:
  Caller(std::shared_ptr<FakeWindowApp> app, FacilityHandler handler)
      : app_(std::move(app)), handler_(std::move(handler)) {}

  // The reply; a call the handler does not take answers the text "<not taken>".
  Reply call(const std::string& name, nlohmann::json args = nlohmann::json::object(),
             const std::string& from = "main") {
    // Stays empty until the callback runs, which tells a call that was never answered from one
    // answered with an error. The callback writes to this local by reference, so the answer has to
    // arrive before call returns.
    std::optional<Reply> reply;
    {
      CallOrigin origin{from, from, "https://app.orvek.example/", true, name};
      InvokeBody body;
      body.json = std::move(args);
      std::shared_ptr<Window> window = app_->find_window(from);
      Invocation invocation(std::move(origin), std::move(body), window,
                            window ? window->webview() : nullptr, app_,
                            [&reply](Reply r) { reply = std::move(r); });
      if (!handler_(invocation)) return std::unexpected(std::string("<not taken>"));
    }
    return reply.value_or(std::unexpected(std::string("<no answer>")));
  }

  // The value of a call that must succeed.
  nlohmann::json ok(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    Reply reply = call(name, std::move(args));
    // The streamed message is evaluated only when the expectation fails, which is why it may read
    // error(), something a successful reply does not have.
    EXPECT_TRUE(reply) << name << ": " << reply.error();
    // A failed expectation does not end the test, so the caller still needs a value to go on with.
    return reply ? *reply : nlohmann::json("<error>");
  }
  // The error text of a call that must fail.
  std::string error(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    // "<not taken>" and "<no answer>" count as errors as well, so the expectation below also
    // passes for a call nobody handled. Comparing the returned text is what tells them apart.
    Reply reply = call(name, std::move(args));
    EXPECT_FALSE(reply) << name << " answered " << (reply ? reply->dump() : "");
    return reply ? std::string("<ok>") : reply.error();
  }

 private:
  std::shared_ptr<FakeWindowApp> app_;
  FacilityHandler handler_;
};

}  // namespace orvek::platform::shell::testing
