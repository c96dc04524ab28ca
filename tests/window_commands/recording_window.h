// A window and an application that record the operations asked of them, and
// can be told to fail one operation with a text of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/app/fake_shell.h"

namespace orvek::app::testing {

class RecordingWindow : public FakeWindow {
 public:
  using FakeWindow::FakeWindow;

  // Operations in the order asked, e.g. "fullscreen(false)", "size(320x240)".
  std::vector<std::string> ops;
  // The operation (name without arguments) that fails, with its text.
  std::string failing;
  std::string failure_text = "the window said no";

  shell::Status show() override { return record("show", "show"); }
  shell::Status focus() override { return record("focus", "focus"); }
  shell::Status close() override { return record("close", "close"); }
  shell::Status set_decorations(bool on) override {
    return record("decorations", on ? "decorations(true)" : "decorations(false)");
  }
  shell::Status maximize() override { return record("maximize", "maximize"); }
  shell::Status unmaximize() override { return record("unmaximize", "unmaximize"); }
  shell::Status set_fullscreen(bool on) override {
    return record("fullscreen", on ? "fullscreen(true)" : "fullscreen(false)");
  }
  shell::Status set_inner_size(shell::LogicalSize size) override {
    return record("size", "size(" + std::to_string(static_cast<int>(size.width)) + "x" +
                              std::to_string(static_cast<int>(size.height)) + ")");
  }
  shell::Status center() override { return record("center", "center"); }

 private:
  shell::Status record(const std::string& name, std::string entry) {
    ops.push_back(std::move(entry));
    if (name == failing) return std::unexpected(failure_text);
    return {};
  }
};

inline std::shared_ptr<RecordingWindow> recording_window(std::string label, std::string url) {
  shell::WindowSettings settings;
  settings.label = std::move(label);
  settings.url = shell::WebviewUrl::external(std::move(url));
  return std::make_shared<RecordingWindow>(std::move(settings));
}

// An application whose new windows record their operations too.
class RecordingApp : public FakeApp {
 public:
  RecordingApp() : FakeApp(shell::Manifest{}) {}
  std::expected<std::shared_ptr<shell::Window>, std::string> create_window(
      shell::WindowSettings settings) override {
    if (fail_create) return std::unexpected(std::string("window creation refused"));
    auto window = std::make_shared<RecordingWindow>(std::move(settings));
    made.push_back(window);
    created.push_back(window);
    return window;
  }
  void add(std::shared_ptr<RecordingWindow> window) {
    made.push_back(window);
    created.push_back(window);
  }
  std::vector<std::shared_ptr<RecordingWindow>> made;
};

}  // namespace orvek::app::testing
