// The sign-in side of start-up: the context a sign-in operation works with,
// the start-up hand-off and the signed-out-elsewhere watch.
//
// Waiting for the sign-in commands: the hand-off answers the panel address and
// the watch does nothing yet. The set-up hook already calls them in their
// final order.
#pragma once

#include <memory>
#include <string>

#include "platform/shell/window.h"
#include "shared-signin/src/signin_context.h"

namespace orvek::app::signin {

// The address the main window opens first: for now always `panel_address`.
std::string startup_handoff(shared_signin::SigninContext& context,
                            const std::string& panel_address);

// The main window's event handler of the watch.
void on_main_window_event(const std::shared_ptr<platform::shell::Window>& window,
                          const std::string& panel_address,
                          const platform::shell::WindowEvent& event);

// The watcher thread's body; returns at once for now.
void signed_out_watch_loop(std::shared_ptr<platform::shell::Window> window,
                           std::string panel_address);

}  // namespace orvek::app::signin
