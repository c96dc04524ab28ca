// The sign-in side of start-up: the start-up hand-off, which carries the
// shared record over into this program's web session before the main window
// exists, and the signed-out-elsewhere watch, which resets the main window
// when a sign-out everywhere raises the signed-out-at marker.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/window.h"
#include "shared-signin/src/signin_context.h"

namespace orvek::app::signin {

// Why the hand-off fell back to the page's own sign-in.
enum class SigninFailure { kNoRecord, kRefused, kOffline, kBusy, kNoVault };

std::string_view failure_text(SigninFailure failure);

// The address the main window opens first: the session hand-off address when
// the stored record could be renewed and a ticket obtained, otherwise
// `panel_address` unchanged. Takes the device lock and blocks for up to the
// lock wait and two requests. Writes one log line.
std::string startup_handoff(shared_signin::SigninContext& context,
                            const std::string& panel_address);

// The marker value to act on: `marker` when it is newer than `last`, else nothing.
std::optional<std::int64_t> newer_marker(std::int64_t marker, std::int64_t last);

// Acts on a signed-out-at marker newer than LAST_SEEN_SIGNOUT: raises it, logs,
// clears the main webview's browsing data and loads `panel_address` again.
// True while the main webview still answers (the navigation was accepted, or
// it reported its current address); false once it is gone.
bool check_signed_out_elsewhere(const platform::shell::Window& window,
                                const std::string& panel_address);

// The main window's event handler: one check each time the window gains the focus.
void on_main_window_event(const std::shared_ptr<platform::shell::Window>& window,
                          const std::string& panel_address,
                          const platform::shell::WindowEvent& event);

// The watcher thread's body: a check every 1.5 s until one answers false.
void signed_out_watch_loop(std::shared_ptr<platform::shell::Window> window,
                           std::string panel_address);

}  // namespace orvek::app::signin
