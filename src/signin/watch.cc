#include <chrono>
#include <thread>

#include "platform/shell/webview.h"
#include "platform/url/url.h"
#include "shared-signin/src/signin_dir.h"
#include "src/signin/startup.h"
#include "src/signin/switch.h"

namespace orvek::app::signin {

namespace shell = platform::shell;

std::optional<std::int64_t> newer_marker(std::int64_t marker, std::int64_t last) {
  if (marker > last) return marker;
  return std::nullopt;
}

bool check_signed_out_elsewhere(const shell::Window& window, const std::string& panel_address) {
  std::shared_ptr<shell::Webview> webview = window.webview();
  if (!webview) return false;

  const std::int64_t marker = shared_signin::read_signed_out_at(shared_signin::signin_dir());
  if (auto newer = newer_marker(marker, LAST_SEEN_SIGNOUT.load())) {
    // The test above and this update are two steps: a focus check and the
    // thread's check that meet on one marker may both act, which only clears
    // and reloads the page twice.
    LAST_SEEN_SIGNOUT.exchange(*newer);
    log_line("signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
    (void)webview->clear_browsing_data();
    if (auto panel = platform::url::Url::parse(panel_address)) {
      return webview->navigate(panel->href()).has_value();
    }
  }
  // Nothing to load: the answer is whether the webview still replies.
  return webview->current_url().has_value();
}

void on_main_window_event(const std::shared_ptr<shell::Window>& window,
                          const std::string& panel_address, const shell::WindowEvent& event) {
  if (event.kind != shell::WindowEvent::Kind::kFocused || !event.focused) return;
  (void)check_signed_out_elsewhere(*window, panel_address);
}

void signed_out_watch_loop(std::shared_ptr<shell::Window> window, std::string panel_address) {
  using namespace std::chrono_literals;
  do {
    std::this_thread::sleep_for(1500ms);
  } while (check_signed_out_elsewhere(*window, panel_address));
}

}  // namespace orvek::app::signin
