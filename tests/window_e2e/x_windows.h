// What the X server and its window manager say about the program's windows,
// read with the standard X tools from inside the test's display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvek::app::e2e {

struct XWindow {
  std::string id;                           // "0x..."
  int x = 0, y = 0, width = 0, height = 0;  // the client area, absolute
  std::vector<std::string> state;           // _NET_WM_STATE atoms, e.g. "_NET_WM_STATE_FULLSCREEN"
  std::vector<int> frame;                   // _NET_FRAME_EXTENTS: left, right, top, bottom
  bool has(const std::string& atom) const;
};

// Top-level client windows whose name is exactly `title`.
std::vector<XWindow> x_windows_named(const std::string& title);

// The one window named `title` once `ready` holds for it, or nullopt after a
// generous deadline (the window manager carries out requests on its own time).
std::optional<XWindow> wait_for_x_window(const std::string& title,
                                         std::function<bool(const XWindow&)> ready = nullptr);

// The id of the window that has the input focus (_NET_ACTIVE_WINDOW).
std::string x_active_window();

}  // namespace orvek::app::e2e
