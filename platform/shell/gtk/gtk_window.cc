#include "platform/shell/gtk/gtk_window.h"

#include "platform/shell/assets.h"
#include "platform/shell/gtk/gobject_ref.h"
#include "platform/shell/gtk/gtk_app.h"
#include "platform/shell/gtk/nav_status.h"

namespace orvek::platform::shell::gtk {
namespace {

std::string closed_text(const std::string& label) { return "window `" + label + "` is closed"; }

std::string address_of(const WebviewUrl& url) {
  if (url.kind == WebviewUrl::Kind::kExternal) return url.value;
  std::string path = url.value;
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  return std::string(kAssetOrigin) + "/" + path;
}

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* window = static_cast<GtkShellWindow*>(data);
  return window->app().handle_call(*window, message) ? TRUE : FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  static_cast<GtkShellWebview*>(data)->on_load_changed(event);
}

void on_uri_notify(GObject*, GParamSpec*, gpointer data) {
  static_cast<GtkShellWebview*>(data)->on_uri_changed();
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  return static_cast<GtkShellWebview*>(data)->on_load_failed(error) ? TRUE : FALSE;
}

gboolean on_tls_failed(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags errors,
                       gpointer data) {
  static_cast<GtkShellWebview*>(data)->on_tls_failed(errors);
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkShellWindow*>(data)->dispatch_event({WindowEvent::Kind::kFocused, true});
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkShellWindow*>(data)->dispatch_event({WindowEvent::Kind::kFocused, false});
  return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkShellWindow*>(data)->dispatch_event({WindowEvent::Kind::kResized});
  return FALSE;
}

gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  static_cast<GtkShellWindow*>(data)->set_fullscreen_state(
      (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkShellWindow*>(data)->dispatch_event({WindowEvent::Kind::kCloseRequested});
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  static_cast<GtkShellWindow*>(data)->native_destroyed();
}

}  // namespace

// --- Webview -------------------------------------------------------------------------------

void GtkShellWebview::attach(WebKitWebView* view) {
  view_ = view;
  g_signal_connect(view, "load-changed", G_CALLBACK(gtk::on_load_changed), this);
  g_signal_connect(view, "notify::uri", G_CALLBACK(gtk::on_uri_notify), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(gtk::on_load_failed), this);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(gtk::on_tls_failed), this);
}

std::expected<WebKitWebView*, std::string> GtkShellWebview::live_view() const {
  if (!view_) return std::unexpected("webview `" + label_ + "` is gone");
  return view_;
}

std::expected<std::string, std::string> GtkShellWebview::current_url() const {
  return loop_->run([this]() -> std::expected<std::string, std::string> {
    auto view = live_view();
    if (!view) return std::unexpected(view.error());
    if (!committed_uri_.empty()) return committed_uri_;
    // Nothing has committed yet: no document can have called, so the requested address is
    // the only one there is.
    const char* uri = webkit_web_view_get_uri(*view);
    if (!uri) return std::unexpected("webview `" + label_ + "` has no address");
    return std::string(uri);
  });
}

std::expected<void, std::string> GtkShellWebview::navigate(const std::string& url) {
  return loop_->run([this, url]() -> std::expected<void, std::string> {
    auto view = live_view();
    if (!view) return std::unexpected(view.error());
    if (url.empty()) return std::unexpected(std::string("cannot navigate to an empty address"));
    webkit_web_view_load_uri(*view, url.c_str());
    return {};
  });
}

std::expected<void, std::string> GtkShellWebview::clear_browsing_data() {
  using R = std::expected<void, std::string>;
  return loop_->run_async<R>([this](std::function<void(R)> done) {
    auto view = live_view();
    if (!view) return done(std::unexpected(view.error()));
    WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(*view);
    auto* callback = new std::function<void(R)>(std::move(done));
    webkit_website_data_manager_clear(
        manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void(R)>> done(static_cast<std::function<void(R)>*>(data));
          GError* raw = nullptr;
          webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                   &raw);
          GErrorPtr error(raw);
          if (error) return (*done)(std::unexpected(std::string(error->message)));
          (*done)(R{});
        },
        callback);
  });
}

std::expected<void, std::string> GtkShellWebview::with_native(NativeWork work) {
  bool posted = loop_->post([self = shared_from_this(), work = std::move(work)]() mutable {
    if (self->view_) work(*self);
  });
  if (!posted) return std::unexpected(std::string(kLoopGone));
  return {};
}

void GtkShellWebview::on_navigation_completed(std::function<void(const NavigationCompleted&)> h) {
  completed_handlers_.push_back(std::move(h));
}

void GtkShellWebview::navigate_to_string(const std::string& html) {
  if (view_) webkit_web_view_load_html(view_, html.c_str(), nullptr);
}

void GtkShellWebview::on_load_changed(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      failed_ = false;
      failed_status_ = 0;
      tls_status_ = -1;
      break;
    case WEBKIT_LOAD_COMMITTED:
      // A new document: the old one's event subscriptions end with it.
      events_.clear();
      if (const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr) committed_uri_ = uri;
      break;
    case WEBKIT_LOAD_FINISHED: {
      NavigationCompleted completed{!failed_, failed_ ? failed_status_ : 0};
      failed_ = false;
      auto handlers = completed_handlers_;
      for (auto& h : handlers) h(completed);
      break;
    }
    default:
      break;
  }
}

void GtkShellWebview::on_uri_changed() {
  // Outside a load the address changes only within the document on show (history state,
  // fragment); during a load it already names the next document.
  if (!view_ || webkit_web_view_is_loading(view_)) return;
  if (const char* uri = webkit_web_view_get_uri(view_)) committed_uri_ = uri;
}

void GtkShellWebview::main_frame_called(std::string_view frame_uri) {
  // Only the document at the address being loaded can call with it: the new document has
  // committed. A late call of the document being left carries the old address and changes
  // nothing.
  const char* loading = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  if (loading && frame_uri == loading) committed_uri_ = loading;
}

bool GtkShellWebview::on_load_failed(GError* error) {
  failed_ = true;
  failed_status_ = tls_status_ >= 0 ? tls_status_ : web_error_status(error);
  return error_page_off_;
}

void GtkShellWebview::on_tls_failed(GTlsCertificateFlags errors) {
  tls_status_ = tls_error_status(errors);
}

// --- Window --------------------------------------------------------------------------------

GtkShellWindow::GtkShellWindow(GtkShellApp* app, std::shared_ptr<LoopQueue> loop, std::string label)
    : app_(app),
      loop_(loop),
      label_(label),
      webview_(std::make_shared<GtkShellWebview>(app, loop, label)) {}

std::expected<void, std::string> GtkShellWindow::build(const WindowSettings& settings) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window_ = window;
  gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(settings.inner_size.width),
                              static_cast<int>(settings.inner_size.height));
  if (settings.min_inner_size) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(settings.min_inner_size->width);
    hints.min_height = static_cast<int>(settings.min_inner_size->height);
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (GdkPixbuf* icon = app_->default_icon()) gtk_window_set_icon(GTK_WINDOW(window), icon);
  gtk_window_set_focus_on_map(GTK_WINDOW(window), settings.focus);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!app_->framework_script().empty()) {
    WebKitUserScript* script = webkit_user_script_new(
        app_->framework_script().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  if (!settings.init_script.empty()) {
    WebKitUserScript* script =
        webkit_user_script_new(settings.init_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_->web_context(),
                                   "user-content-manager", content, nullptr));
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webview_->attach(view);

  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);

  if (settings.maximized) gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show(GTK_WIDGET(view));
  if (settings.visible) gtk_widget_show(window);
  if (settings.focus) gtk_widget_grab_focus(GTK_WIDGET(view));

  webkit_web_view_load_uri(view, address_of(settings.url).c_str());
  return {};
}

void GtkShellWindow::destroy() {
  if (window_) gtk_widget_destroy(window_);
}

void GtkShellWindow::native_destroyed() {
  if (!window_) return;
  if (WebKitWebView* view = webview_->view()) g_signal_handlers_disconnect_by_data(view, this);
  if (WebKitWebView* view = webview_->view()) {
    g_signal_handlers_disconnect_by_data(view, webview_.get());
  }
  g_signal_handlers_disconnect_by_data(window_, this);
  webview_->detach();
  window_ = nullptr;
  dispatch_event({WindowEvent::Kind::kDestroyed});
  // The last statement: the app may drop its reference to this window.
  auto self = shared_from_this();
  app_->window_destroyed(label_);
}

template <class T, class F>
std::expected<T, std::string> GtkShellWindow::with_window(F op) const {
  return loop_->run([this, op = std::move(op)]() mutable -> std::expected<T, std::string> {
    if (!window_) return std::unexpected(closed_text(label_));
    return op(GTK_WINDOW(window_));
  });
}

Status GtkShellWindow::show() {
  return with_window<void>([](GtkWindow* w) -> Status {
    gtk_widget_show(GTK_WIDGET(w));
    return {};
  });
}

Status GtkShellWindow::hide() {
  return with_window<void>([](GtkWindow* w) -> Status {
    gtk_widget_hide(GTK_WIDGET(w));
    return {};
  });
}

Status GtkShellWindow::focus() {
  return with_window<void>([](GtkWindow* w) -> Status {
    gtk_window_present(w);
    return {};
  });
}

Status GtkShellWindow::close() {
  return with_window<void>([](GtkWindow* w) -> Status {
    gtk_window_close(w);
    return {};
  });
}

Status GtkShellWindow::set_decorations(bool on) {
  return with_window<void>([on](GtkWindow* w) -> Status {
    gtk_window_set_decorated(w, on);
    return {};
  });
}

Status GtkShellWindow::maximize() {
  return with_window<void>([](GtkWindow* w) -> Status {
    gtk_window_maximize(w);
    return {};
  });
}

Status GtkShellWindow::unmaximize() {
  return with_window<void>([](GtkWindow* w) -> Status {
    gtk_window_unmaximize(w);
    return {};
  });
}

Status GtkShellWindow::set_fullscreen(bool on) {
  return with_window<void>([on](GtkWindow* w) -> Status {
    if (on) {
      gtk_window_fullscreen(w);
    } else {
      gtk_window_unfullscreen(w);
    }
    return {};
  });
}

Status GtkShellWindow::set_inner_size(LogicalSize size) {
  return with_window<void>([this, size](GtkWindow* w) -> Status {
    if (size.width < 1 || size.height < 1) {
      return std::unexpected(std::string("invalid window size"));
    }
    gtk_window_resize(w, static_cast<int>(size.width), static_cast<int>(size.height));
    requested_size_ = size;
    return {};
  });
}

Status GtkShellWindow::center() {
  return with_window<void>([this](GtkWindow* w) -> Status {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w));
    GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native)
                                 : gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return std::unexpected(std::string("no monitor to centre the window on"));
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    int frame_width = 0, frame_height = 0;  // what the decorations add
    if (native) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(native, &frame);
      frame_width = std::max(0, frame.width - width);
      frame_height = std::max(0, frame.height - height);
    }
    // Centre for the size just asked for, not the one still on screen.
    if (requested_size_) {
      width = static_cast<int>(requested_size_->width);
      height = static_cast<int>(requested_size_->height);
      requested_size_.reset();
    }
    width += frame_width;
    height += frame_height;
    gtk_window_move(w, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
    return {};
  });
}

Status GtkShellWindow::set_title(std::string title) {
  return with_window<void>([title = std::move(title)](GtkWindow* w) -> Status {
    gtk_window_set_title(w, title.c_str());
    return {};
  });
}

std::expected<bool, std::string> GtkShellWindow::is_maximized() const {
  return with_window<bool>([](GtkWindow* w) -> std::expected<bool, std::string> {
    return gtk_window_is_maximized(w) != FALSE;
  });
}

std::expected<bool, std::string> GtkShellWindow::is_fullscreen() const {
  return with_window<bool>(
      [this](GtkWindow*) -> std::expected<bool, std::string> { return fullscreen_; });
}

std::expected<bool, std::string> GtkShellWindow::is_focused() const {
  return with_window<bool>([](GtkWindow* w) -> std::expected<bool, std::string> {
    return gtk_window_is_active(w) != FALSE;
  });
}

std::expected<bool, std::string> GtkShellWindow::is_decorated() const {
  return with_window<bool>([](GtkWindow* w) -> std::expected<bool, std::string> {
    return gtk_window_get_decorated(w) != FALSE;
  });
}

std::expected<bool, std::string> GtkShellWindow::is_visible() const {
  return with_window<bool>([](GtkWindow* w) -> std::expected<bool, std::string> {
    return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE;
  });
}

std::expected<LogicalSize, std::string> GtkShellWindow::inner_size() const {
  return with_window<LogicalSize>([](GtkWindow* w) -> std::expected<LogicalSize, std::string> {
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    return LogicalSize{static_cast<double>(width), static_cast<double>(height)};
  });
}

std::expected<std::string, std::string> GtkShellWindow::title() const {
  return with_window<std::string>([](GtkWindow* w) -> std::expected<std::string, std::string> {
    const char* t = gtk_window_get_title(w);
    return std::string(t ? t : "");
  });
}

std::expected<double, std::string> GtkShellWindow::scale_factor() const {
  return with_window<double>([](GtkWindow* w) -> std::expected<double, std::string> {
    return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(w)));
  });
}

std::expected<WindowFrame, std::string> GtkShellWindow::frame() const {
  return with_window<WindowFrame>([](GtkWindow* w) -> std::expected<WindowFrame, std::string> {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w));
    if (!native || !gtk_widget_get_realized(GTK_WIDGET(w))) {
      return std::unexpected(std::string("the window has not been shown"));
    }
    int x = 0, y = 0;
    gdk_window_get_origin(native, &x, &y);
    GdkRectangle outer{};
    gdk_window_get_frame_extents(native, &outer);
    const bool minimized = (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return WindowFrame{{static_cast<double>(x), static_cast<double>(y)},
                       {static_cast<double>(outer.x), static_cast<double>(outer.y)},
                       {static_cast<double>(outer.width), static_cast<double>(outer.height)},
                       minimized};
  });
}

bool GtkShellWindow::is_open() const {
  auto open =
      with_window<bool>([](GtkWindow*) -> std::expected<bool, std::string> { return true; });
  return open.value_or(false);
}

Status GtkShellWindow::on_window_event(WindowEventHandler handler) {
  return loop_->run([this, handler = std::move(handler)]() mutable -> Status {
    handlers_.push_back(std::move(handler));
    return {};
  });
}

void GtkShellWindow::dispatch_event(const WindowEvent& event) {
  auto handlers = handlers_;
  for (auto& h : handlers) h(event);
}

}  // namespace orvek::platform::shell::gtk
