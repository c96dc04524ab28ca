/*
 * Finds windows by title and describes them by running xprop and xwininfo and picking values out
 * of their text. The client list on the root window supplies the ids, each id is asked for its
 * title, and matching ones are read in full. Every query starts new processes and nothing is
 * cached, so polling sees the current state.
 */
#include "tests/window_e2e/x_windows.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/os/child_process.h"

namespace orvek::app::e2e {
namespace {

// A tool that cannot be run gives empty text, which the callers treat as nothing found.
std::string run(const std::string& program, std::vector<std::string> args) {
  auto result = platform::os::run_capture(program, args);
  if (!result) return "";
  return result->standard_output;
}

// Reads the number after the first occurrence of the label; atoi skips the spaces between. A
// missing label gives 0.
int number_after(const std::string& text, const std::string& label) {
  auto at = text.find(label);
  if (at == std::string::npos) return 0;
  return std::atoi(text.c_str() + at + label.size());
}

XWindow describe(const std::string& id) {
  XWindow window;
  window.id = id;
  std::string info = run("xwininfo", {"-id", id});
  window.x = number_after(info, "Absolute upper-left X:");
  window.y = number_after(info, "Absolute upper-left Y:");
  window.width = number_after(info, "Width:");
  window.height = number_after(info, "Height:");
  std::string props = run("xprop", {"-id", id, "_NET_WM_STATE", "_NET_FRAME_EXTENTS"});
  std::istringstream lines(props);
  for (std::string line; std::getline(lines, line);) {
    // A set property reads like "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 20, 4", giving frame {0, 0,
    // 20, 4}. Lines for absent properties have no " = " and leave their list empty.
    auto eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    std::istringstream values(line.substr(eq + 3));
    for (std::string value; std::getline(values, value, ',');) {
      auto start = value.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      value = value.substr(start);
      if (line.starts_with("_NET_WM_STATE")) window.state.push_back(value);
      if (line.starts_with("_NET_FRAME_EXTENTS")) window.frame.push_back(std::atoi(value.c_str()));
    }
  }
  return window;
}

}  // namespace

bool XWindow::has(const std::string& atom) const {
  for (const auto& s : state) {
    if (s == atom) return true;
  }
  return false;
}

std::vector<XWindow> x_windows_named(const std::string& title) {
  // The window manager's client list holds the managed top-level windows only.
  std::string list = run("xprop", {"-root", "_NET_CLIENT_LIST"});
  std::vector<XWindow> found;
  static const std::regex id_pattern("0x[0-9a-f]+");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), id_pattern);
       it != std::sregex_iterator(); ++it) {
    std::string id = it->str();
    std::string name = run("xprop", {"-id", id, "-notype", "_NET_WM_NAME"});
    // _NET_WM_NAME = "title"
    auto open = name.find('"');
    // Searching from the end keeps quotes inside a title from cutting it short.
    auto close = name.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    if (name.substr(open + 1, close - open - 1) == title) found.push_back(describe(id));
  }
  return found;
}

std::optional<XWindow> wait_for_x_window(const std::string& title,
                                         std::function<bool(const XWindow&)> ready) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    auto windows = x_windows_named(title);
    // Two windows with the same title count as not ready, so the wait goes on until one is left or
    // time runs out.
    if (windows.size() == 1 && (ready == nullptr || ready(windows[0]))) return windows[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

std::string x_active_window() {
  std::string text = run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
  static const std::regex id_pattern("0x[0-9a-f]+");
  std::smatch match;
  if (!std::regex_search(text, match, id_pattern)) return "";
  return match.str();
}

}  // namespace orvek::app::e2e
