// A native window holding one webview.
//
// Thread rule: every operation may be called from any thread. On the event-loop thread it runs
// at once; from another thread it is carried to the event loop and the caller waits for its
// result (an error when the loop has ended). Event handlers run on the event-loop thread.
// A window object outlives its native window: once the window is closed, operations answer
// an error.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvek::platform::shell {

class Webview;

using Status = std::expected<void, std::string>;

// Logical (device-independent) pixels.
struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

// Logical pixels on the screen, from its top left corner.
struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

// Where a shown window is on the screen and how large its frame is.
struct WindowFrame {
  LogicalPosition inner_position;  // the content area's top left corner
  LogicalPosition outer_position;  // the frame's top left corner
  LogicalSize outer_size;          // content area and frame together
  bool minimized = false;
};

// The first address of a webview: a page of the application's own assets or a remote URL.
struct WebviewUrl {
  enum class Kind { kApp, kExternal };
  Kind kind = Kind::kApp;
  std::string value;  // the asset path ("index.html") or the full URL

  static WebviewUrl app(std::string path) { return {Kind::kApp, std::move(path)}; }
  static WebviewUrl external(std::string url) { return {Kind::kExternal, std::move(url)}; }
};

struct WindowSettings {
  std::string label;  // unique among open windows; the webview gets the same label
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
  // Runs at the start of every document of the main frame, after the framework's own script
  // and before any script of the page. Empty: none.
  std::string init_script;
  WebviewUrl url = WebviewUrl::app("index.html");
};

struct WindowEvent {
  enum class Kind { kFocused, kResized, kMoved, kCloseRequested, kDestroyed };
  Kind kind;
  bool focused = false;  // for kFocused: gained (true) or lost (false)
};

using WindowEventHandler = std::function<void(const WindowEvent&)>;

class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  virtual std::shared_ptr<Webview> webview() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status focus() = 0;
  // Closes as if the user closed it.
  virtual Status close() = 0;
  virtual Status set_decorations(bool on) = 0;
  virtual Status maximize() = 0;
  virtual Status unmaximize() = 0;
  virtual Status set_fullscreen(bool on) = 0;
  virtual Status set_inner_size(LogicalSize size) = 0;
  virtual Status center() = 0;
  virtual Status set_title(std::string title) = 0;

  virtual std::expected<bool, std::string> is_maximized() const = 0;
  virtual std::expected<bool, std::string> is_fullscreen() const = 0;
  virtual std::expected<bool, std::string> is_focused() const = 0;
  virtual std::expected<bool, std::string> is_decorated() const = 0;
  virtual std::expected<bool, std::string> is_visible() const = 0;
  virtual std::expected<LogicalSize, std::string> inner_size() const = 0;
  virtual std::expected<std::string, std::string> title() const = 0;
  virtual std::expected<double, std::string> scale_factor() const = 0;
  // A backend that cannot tell answers an error.
  virtual std::expected<WindowFrame, std::string> frame() const {
    return std::unexpected(std::string("the window frame is not available"));
  }
  // True while the native window exists.
  virtual bool is_open() const = 0;

  // Adds a handler for this window's events.
  virtual Status on_window_event(WindowEventHandler handler) = 0;
};

}  // namespace orvek::platform::shell
