#include "src/window_commands.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/os/child_process.h"
#include "platform/os/executable_path.h"
#include "platform/shell/webview.h"
#include "platform/url/url.h"
#include "src/own_page.h"
#include "src/page_script.h"
#include "src/panel_address.h"
#include "src/quoted_literal.h"

namespace orvek::app {

namespace shell = platform::shell;
using platform::url::Url;

namespace {

struct Bounds {
  double min_width, max_width, min_height, max_height;
};

shell::LogicalSize bounded_size(std::optional<double> width, std::optional<double> height,
                                const Bounds& bounds) {
  return {std::clamp(width.value_or(1280.0), bounds.min_width, bounds.max_width),
          std::clamp(height.value_or(800.0), bounds.min_height, bounds.max_height)};
}

bool kept_in_label(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

struct AddressTexts {
  std::string_view no_panel, bad_address, foreign_host;
};

constexpr AddressTexts kOpenWindowTexts{"orvek_open_window: no panel address",
                                        "orvek_open_window: bad address",
                                        "orvek_open_window: foreign host refused"};
constexpr AddressTexts kOpenAppWindowTexts{"orvek_open_app_window: no panel address", "bad address",
                                           "foreign host refused"};

std::unexpected<std::string> fail(std::string_view text) {
  return std::unexpected(std::string(text));
}

}  // namespace

shell::LogicalSize window_ctl_size(std::optional<double> width, std::optional<double> height) {
  return bounded_size(width, height, {320, 7680, 240, 4320});
}

shell::LogicalSize further_window_size(std::optional<double> width, std::optional<double> height) {
  return bounded_size(width, height, {480, 7680, 360, 4320});
}

std::string further_window_label(std::optional<std::string_view> title) {
  std::string label;
  // Bytes of other characters in UTF-8 are all at or above 0x80, so a byte
  // test keeps exactly the ASCII characters wanted.
  for (char c : title.value_or(kFurtherWindowLabel)) {
    if (label.size() == kLongestLabel) break;
    if (kept_in_label(c)) label.push_back(c);
  }
  if (label.empty()) return std::string(kFurtherWindowLabel);
  return label;
}

std::string further_window_init_script() {
  std::string script = "window.__OV_PANEL_URL=" + quoted_literal(panel_address_default()) + ";\n";
  script += page_script();
  return script;
}

std::expected<std::string, std::string> checked_address(std::string_view url, AddressCheck check) {
  const AddressTexts& texts =
      check == AddressCheck::kOpenWindow ? kOpenWindowTexts : kOpenAppWindowTexts;
  auto panel = Url::parse(panel_address_default());
  if (!panel) return fail(texts.no_panel);
  auto parsed = Url::parse(url);
  if (!parsed) return fail(texts.bad_address);
  bool same_host =
      parsed->has_host() == panel->has_host() && parsed->hostname() == panel->hostname();
  if (parsed->scheme() != "https" || !same_host) return fail(texts.foreign_host);
  return parsed->href();
}

CommandStatus window_ctl(shell::Window& window, std::string_view op, std::optional<double> width,
                         std::optional<double> height) {
  if (op == "size") {
    (void)window.set_fullscreen(false);
    (void)window.unmaximize();
    if (auto sized = window.set_inner_size(window_ctl_size(width, height)); !sized) return sized;
    (void)window.center();
    return {};
  }
  if (op == "close") return window.close();
  if (op == "front") {
    (void)window.show();
    return window.focus();
  }
  if (op == "framed") return window.set_decorations(true);
  if (op == "frameless") return window.set_decorations(false);
  if (op == "maximize") return window.maximize();
  if (op == "fullscreen") return window.set_fullscreen(true);
  return fail("orvek_window_ctl: unknown op");
}

CommandStatus open_window(shell::App& app, std::string_view url, std::optional<double> width,
                          std::optional<double> height, const std::optional<std::string>& title) {
  auto address = checked_address(url, AddressCheck::kOpenWindow);
  if (!address) return std::unexpected(address.error());

  std::string label = further_window_label(title);
  if (std::shared_ptr<shell::Window> existing = app.find_window(label)) {
    (void)existing->show();
    (void)existing->focus();
    return {};
  }

  shell::WindowSettings settings;
  settings.label = std::move(label);
  settings.title = title.value_or(std::string(kFurtherWindowTitle));
  settings.inner_size = further_window_size(width, height);
  settings.visible = true;
  settings.focus = true;
  settings.init_script = further_window_init_script();
  settings.url = shell::WebviewUrl::external(std::move(*address));
  auto window = app.create_window(std::move(settings));
  if (!window) return std::unexpected(window.error());
  (void)(*window)->focus();
  return {};
}

CommandStatus open_app_window(std::string_view url,
                              const std::optional<std::filesystem::path>& program) {
  auto address = checked_address(url, AddressCheck::kOpenAppWindow);
  if (!address) return std::unexpected(address.error());
  std::filesystem::path path;
  if (program) {
    path = *program;
  } else {
    auto own = platform::os::executable_path();
    if (!own) return std::unexpected(own.error());
    path = std::move(*own);
  }
  const std::array<std::string, 1> args{std::move(*address)};
  // The new copy gets our standard streams, as the system hands them on.
  return platform::os::spawn_detached(path.string(), args,
                                      {.inherit_input = true, .inherit_output = true});
}

CommandStatus app_ready(const shell::Window& window) {
  if (!is_own_page(window)) return fail("ready: not the application's own page");
  return {};
}

CommandStatus gate_show(shell::Window& window) {
  if (!is_own_page(window)) return fail("gate: not the application's own page");
  return window.show();
}

}  // namespace orvek::app
