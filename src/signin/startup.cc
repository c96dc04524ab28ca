#include "src/signin/startup.h"

#include "shared-signin/src/signin_dir.h"

namespace orvek::app::signin {

SigninContext make_signin_context() { return SigninContext{shared_signin::signin_dir()}; }

std::string startup_handoff(const SigninContext& context, const std::string& panel_address) {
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
