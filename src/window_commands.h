// The window commands: change or close the calling window, open a further
// window of this program or a new copy of it on a page of the panel host,
// the readiness acknowledgement and the gate commands.
//
// Every command answers nothing on success or one error text for the page;
// window operations pass the framework's own error text through.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/app.h"
#include "platform/shell/window.h"

namespace orvek::app {

using CommandStatus = std::expected<void, std::string>;

inline constexpr std::string_view kFurtherWindowLabel = "orvek-game";
inline constexpr std::string_view kFurtherWindowTitle = "Orvek";
inline constexpr std::size_t kLongestLabel = 48;

// The "size" of orvek_window_ctl: 1280 by 800 when not given, each side kept
// within 320 to 7680 by 240 to 4320.
platform::shell::LogicalSize window_ctl_size(std::optional<double> width,
                                             std::optional<double> height);

// A further window's inner size: 1280 by 800 when not given, each side kept
// within 480 to 7680 by 360 to 4320.
platform::shell::LogicalSize further_window_size(std::optional<double> width,
                                                 std::optional<double> height);

// A further window's label from its title: the ASCII letters, digits, "-" and
// "_" of `title`, in order, at most 48; "orvek-game" when none is left or no
// title is given.
std::string further_window_label(std::optional<std::string_view> title);

// The page-initialisation script of further windows: the built-in panel
// address as page global, then the page script.
std::string further_window_init_script();

// Which command checks an address, for its error texts.
enum class AddressCheck { kOpenWindow, kOpenAppWindow };

// `url` when it is an https address on the built-in panel address's host
// (port, path, query and fragment free), in its serialised form; otherwise
// the command's error text.
std::expected<std::string, std::string> checked_address(std::string_view url, AddressCheck check);

// orvek_window_ctl: `op` on `window`, "orvek_window_ctl: unknown op" for an
// op it does not know.
CommandStatus window_ctl(platform::shell::Window& window, std::string_view op,
                         std::optional<double> width, std::optional<double> height);

// orvek_open_window: shows and focuses the window that has the label already,
// or opens a new one on the checked address.
CommandStatus open_window(platform::shell::App& app, std::string_view url,
                          std::optional<double> width, std::optional<double> height,
                          const std::optional<std::string>& title);

// orvek_open_app_window: starts `program` (the running executable when not
// given) with the checked address as its only argument, and lets it go.
CommandStatus open_app_window(std::string_view url,
                              const std::optional<std::filesystem::path>& program = std::nullopt);

// orvek_app_ready: an acknowledgement for the application's own page only.
CommandStatus app_ready(const platform::shell::Window& window);

// orvek_gate_open and orvek_gate_show: the own page's window is shown (focus,
// size and position unchanged).
CommandStatus gate_show(platform::shell::Window& window);

}  // namespace orvek::app
