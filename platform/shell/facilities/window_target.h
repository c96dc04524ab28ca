// Finding the window or webview a facility command acts on. Internal to the facilities.
#pragma once

#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/shell/invocation.h"
#include "platform/shell/window.h"

namespace orvek::platform::shell::facilities {

inline constexpr std::string_view kWindowClosedText = "the window is closed";

// The window named by the optional "label" argument, else the calling window.
std::expected<std::shared_ptr<Window>, std::string> target_window(const Invocation& call);

// {"width", "height"} in physical pixels.
nlohmann::json physical_size(LogicalSize size, double scale);
// {"x", "y"} in physical pixels; negative on a screen left of or above the primary one.
nlohmann::json physical_position(LogicalPosition position, double scale);

}  // namespace orvek::platform::shell::facilities
