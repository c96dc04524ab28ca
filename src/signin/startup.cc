/*
 * Answers the start-up hand-off with the panel address itself, while the window event handler and
 * the watch loop return at once, so nothing here takes a lock, sends a request or writes a log
 * line.
 */
#include "src/signin/startup.h"

namespace orvek::app::signin {

std::string startup_handoff(shared_signin::SigninContext& context,
                            const std::string& panel_address) {
  (void)context;
  return panel_address;
}

void on_main_window_event(const std::shared_ptr<platform::shell::Window>& window,
                          const std::string& panel_address,
                          const platform::shell::WindowEvent& event) {
  (void)window;
  (void)panel_address;
  (void)event;
}

void signed_out_watch_loop(std::shared_ptr<platform::shell::Window> window,
                           std::string panel_address) {
  (void)window;
  (void)panel_address;
}

}  // namespace orvek::app::signin
