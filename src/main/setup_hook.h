// The set-up hook: runs once on the event-loop thread before any window
// exists, and creates the main window.
#pragma once

#include <expected>
#include <string>

#include "platform/shell/app.h"

namespace orvek::app {

// Registers the update state, runs the sign-in start-up hand-off (sharing on),
// detects the boot language, creates the main window "main" with its page
// scripts, queues the offline page and starts the signed-out watch (sharing
// on). An error when the main window cannot be created.
std::expected<void, std::string> setup_hook(platform::shell::App& app, const std::string& title,
                                            const std::string& panel_address);

// The main window's settings, opening on `first`.
platform::shell::WindowSettings main_window_settings(const std::string& title,
                                                     const std::string& init_script,
                                                     platform::shell::WebviewUrl first);

// Where the main window opens: the application's own "index.html" unless
// `start` begins with "http", else `start` parsed (the process stops with
// "invalid start address" when it does not parse).
platform::shell::WebviewUrl first_address(const std::string& start);

}  // namespace orvek::app
