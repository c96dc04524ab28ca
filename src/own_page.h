// Whether a calling window is the application's own page.
#pragma once

#include <optional>
#include <string_view>

#include "platform/shell/window.h"

namespace orvek::app {

// True when `label` is "main" and `current_url` is an https address on the
// built-in panel address's host (port, path, query and fragment not compared).
bool is_own_page_at(std::string_view label, std::optional<std::string_view> current_url);

// is_own_page_at the window's label and its webview's current address; false
// whenever something cannot be read. Safe on any thread.
bool is_own_page(const platform::shell::Window& window);

}  // namespace orvek::app
