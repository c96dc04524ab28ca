// A window and webview in memory that record what the sign-in code asked of
// them: browsing-data clearings and navigations in one ordered log, how often
// they were asked whether they still answer, and whether they do.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/shell/webview.h"
#include "platform/shell/window.h"

namespace orvek::app::signin::testing {

namespace shell = platform::shell;

class RecordingWebview : public shell::Webview {
 public:
  explicit RecordingWebview(std::string url) : url_(std::move(url)) {}
  const std::string& label() const override { return label_; }
  std::expected<std::string, std::string> current_url() const override {
    std::lock_guard lock(mutex_);
    ++probes_;
    if (gone) return std::unexpected(std::string("the webview is gone"));
    return url_;
  }
  std::expected<void, std::string> navigate(const std::string& url) override {
    std::lock_guard lock(mutex_);
    if (gone || refuse_navigation) return std::unexpected(std::string("navigation refused"));
    events_.push_back("navigate " + url);
    url_ = url;
    return {};
  }
  std::expected<void, std::string> clear_browsing_data() override {
    std::lock_guard lock(mutex_);
    events_.push_back("clear");
    if (fail_clearing) return std::unexpected(std::string("data store busy"));
    return {};
  }
  std::expected<void, std::string> with_native(shell::NativeWork) override {
    return std::unexpected(std::string("no native webview"));
  }

  // "clear" for each clearing asked for (also one that failed) and
  // "navigate <url>" for each navigation carried out, in the order they came.
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> navigations() const {
    std::vector<std::string> urls;
    for (const std::string& event : events()) {
      if (event.starts_with("navigate ")) urls.push_back(event.substr(9));
    }
    return urls;
  }
  int clearings() const {
    int n = 0;
    for (const std::string& event : events()) n += event == "clear";
    return n;
  }
  // How often current_url() was asked: the watch's liveness probe.
  int probes() const {
    std::lock_guard lock(mutex_);
    return probes_;
  }

  std::atomic<bool> gone = false;
  std::atomic<bool> refuse_navigation = false;
  std::atomic<bool> fail_clearing = false;

 private:
  mutable std::mutex mutex_;
  std::string label_ = "main";
  std::string url_;
  std::vector<std::string> events_;
  mutable int probes_ = 0;
};

class RecordingWindow : public shell::Window {
 public:
  RecordingWindow(std::string label, std::string url)
      : label_(std::move(label)), webview_(std::make_shared<RecordingWebview>(std::move(url))) {}
  const std::string& label() const override { return label_; }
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
  std::expected<bool, std::string> is_maximized() const override { return true; }
  std::expected<bool, std::string> is_fullscreen() const override { return false; }
  std::expected<bool, std::string> is_focused() const override { return true; }
  std::expected<bool, std::string> is_decorated() const override { return true; }
  std::expected<bool, std::string> is_visible() const override { return true; }
  std::expected<shell::LogicalSize, std::string> inner_size() const override {
    return shell::LogicalSize{1280, 800};
  }
  std::expected<std::string, std::string> title() const override { return std::string("Ternavo"); }
  std::expected<double, std::string> scale_factor() const override { return 1.0; }
  bool is_open() const override { return !webview_->gone; }
  shell::Status on_window_event(shell::WindowEventHandler) override { return {}; }

  RecordingWebview& view() { return *webview_; }

 private:
  std::string label_;
  std::shared_ptr<RecordingWebview> webview_;
};

// The main window showing the panel page: the application's own page.
inline std::shared_ptr<RecordingWindow> own_page() {
  return std::make_shared<RecordingWindow>(
      "main", "https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13");
}

}  // namespace orvek::app::signin::testing
