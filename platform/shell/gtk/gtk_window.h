// A GTK window holding one WebKit web view.
//
// Thread rule: as Window and Webview. Native pointers are touched on the loop thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/shell/gtk/loop_queue.h"
#include "platform/shell/webview.h"
#include "platform/shell/window.h"

namespace orvek::platform::shell::gtk {

class GtkShellApp;
class GtkShellWindow;

class GtkShellWebview : public Webview,
                        public NativeWebview,
                        public std::enable_shared_from_this<GtkShellWebview> {
 public:
  GtkShellWebview(GtkShellApp* app, std::shared_ptr<LoopQueue> loop, std::string label)
      : app_(app), loop_(std::move(loop)), label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  std::expected<std::string, std::string> current_url() const override;
  std::expected<void, std::string> navigate(const std::string& url) override;
  std::expected<void, std::string> clear_browsing_data() override;
  std::expected<void, std::string> with_native(NativeWork work) override;

  void disable_error_page() override { error_page_off_ = true; }
  void on_navigation_completed(std::function<void(const NavigationCompleted&)> h) override;
  void navigate_to_string(const std::string& html) override;
  void* raw() override { return view_; }

  // loop
  void attach(WebKitWebView* view);
  void detach() { view_ = nullptr; }
  WebKitWebView* view() const { return view_; }
  void subscribe(const std::string& event) { events_.insert(event); }
  void unsubscribe(const std::string& event) { events_.erase(event); }
  bool subscribed(std::string_view event) const { return events_.contains(std::string(event)); }
  void on_load_changed(WebKitLoadEvent event);
  void on_uri_changed();
  // A call from the main frame's document at `frame_uri` (as the web process reports it).
  void main_frame_called(std::string_view frame_uri);
  bool on_load_failed(GError* error);
  void on_tls_failed(GTlsCertificateFlags errors);

 private:
  std::expected<WebKitWebView*, std::string> live_view() const;

  GtkShellApp* app_;  // alive while the loop runs
  std::shared_ptr<LoopQueue> loop_;
  std::string label_;
  WebKitWebView* view_ = nullptr;  // owned by the window's widget tree
  bool error_page_off_ = false;
  std::vector<std::function<void(const NavigationCompleted&)>> completed_handlers_;
  std::set<std::string> events_;
  // The address of the document on show: set when a load commits, on changes within the
  // document, and when the document at the address being loaded calls (its call can come in
  // before the commit is reported). While a load is pending WebKit's own address is already
  // the requested one, which no calling document may have yet.
  std::string committed_uri_;
  bool failed_ = false;
  int failed_status_ = 0;
  int tls_status_ = -1;
};

class GtkShellWindow : public Window, public std::enable_shared_from_this<GtkShellWindow> {
 public:
  GtkShellWindow(GtkShellApp* app, std::shared_ptr<LoopQueue> loop, std::string label);

  // loop: builds the native window from `settings`.
  std::expected<void, std::string> build(const WindowSettings& settings);
  GtkShellApp& app() const { return *app_; }
  const std::shared_ptr<GtkShellWebview>& shell_webview() const { return webview_; }
  // loop: destroys the native window.
  void destroy();

  const std::string& label() const override { return label_; }
  std::shared_ptr<Webview> webview() const override { return webview_; }
  Status show() override;
  Status hide() override;
  Status focus() override;
  Status close() override;
  Status set_decorations(bool on) override;
  Status maximize() override;
  Status unmaximize() override;
  Status set_fullscreen(bool on) override;
  Status set_inner_size(LogicalSize size) override;
  Status center() override;
  Status set_title(std::string title) override;
  std::expected<bool, std::string> is_maximized() const override;
  std::expected<bool, std::string> is_fullscreen() const override;
  std::expected<bool, std::string> is_focused() const override;
  std::expected<bool, std::string> is_decorated() const override;
  std::expected<bool, std::string> is_visible() const override;
  std::expected<LogicalSize, std::string> inner_size() const override;
  std::expected<std::string, std::string> title() const override;
  std::expected<double, std::string> scale_factor() const override;
  std::expected<WindowFrame, std::string> frame() const override;
  bool is_open() const override;
  Status on_window_event(WindowEventHandler handler) override;

  // loop
  void dispatch_event(const WindowEvent& event);
  void native_destroyed();
  void set_fullscreen_state(bool on) { fullscreen_ = on; }

 private:
  // Runs `op` with the live native window on the loop thread.
  template <class T, class F>
  std::expected<T, std::string> with_window(F op) const;

  GtkShellApp* app_;  // alive while the loop runs
  std::shared_ptr<LoopQueue> loop_;
  std::string label_;
  GtkWidget* window_ = nullptr;  // loop; null once destroyed
  std::shared_ptr<GtkShellWebview> webview_;
  std::vector<WindowEventHandler> handlers_;  // loop
  bool fullscreen_ = false;                   // loop
  // A size asked of GTK that may not have taken effect yet: GTK reports the old
  // size until the window manager has carried out the resize.
  std::optional<LogicalSize> requested_size_;  // loop
};

}  // namespace orvek::platform::shell::gtk
