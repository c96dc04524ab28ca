#include "src/main/setup_hook.h"

#include <system_error>
#include <thread>

#include "platform/runtime/fatal.h"
#include "platform/shell/webview.h"
#include "platform/url/url.h"
#include "shared-signin/src/signin_context.h"
#include "shared-signin/src/signin_dir.h"
#include "src/boot_language.h"
#include "src/offline_page.h"
#include "src/page_script.h"
#include "src/signin/startup.h"
#include "src/signin/switch.h"
#include "src/update_slot.h"
#include "src/window_title.h"

namespace orvek::app {

namespace shell = platform::shell;

namespace {

bool begins_with_http(const std::string& text) {
  return text.size() >= 4 && text.compare(0, 4, "http") == 0;
}

}  // namespace

shell::WebviewUrl first_address(const std::string& start) {
  if (!begins_with_http(start)) return shell::WebviewUrl::app("index.html");
  auto parsed = platform::url::Url::parse(start);
  if (!parsed) {
    platform::runtime::fatal("invalid start address: " +
                             std::string(platform::url::to_string(parsed.error())));
  }
  return shell::WebviewUrl::external(parsed->href());
}

shell::WindowSettings main_window_settings(const std::string& title, const std::string& init_script,
                                           shell::WebviewUrl first) {
  shell::WindowSettings settings;
  settings.label = "main";
  settings.title = title;
  settings.inner_size = {1280, 800};
  settings.min_inner_size = shell::LogicalSize{480, 360};
  settings.maximized = true;
  settings.visible = true;
  settings.init_script = init_script;
  settings.url = std::move(first);
  return settings;
}

std::expected<void, std::string> setup_hook(shell::App& app, const std::string& title,
                                            const std::string& panel_address) {
  // 1. The update commands' state, empty.
  app.state().emplace<UpdateSlot>();

  // 2-3. The start address: the sign-in hand-off may replace the panel address.
  std::string start = panel_address;
  if (signin::shared_signin_enabled()) {
    shared_signin::SigninContext context = shared_signin::make_signin_context();
    signin::LAST_SEEN_SIGNOUT.exchange(shared_signin::read_signed_out_at(context.dir));
    start = signin::startup_handoff(context, panel_address);
  } else {
    signin::log_line("start: off");
  }

  // 4. The main window's first address.
  shell::WebviewUrl first = first_address(start);

  // 5. The language the installer recorded.
  const shell::Manifest& config = app.manifest();
  std::string boot_lang =
      detect_boot_language({config.product_name, config.publisher, config.identifier});

  // 6. The main window, with the panel address (never the hand-off address).
  std::string script = main_window_init_script(panel_address, boot_lang);
  auto window = app.create_window(main_window_settings(title, script, std::move(first)));
  if (!window) return std::unexpected(window.error());

  // 7. The offline page, run by the event loop after this hook returns.
  if (begins_with_http(panel_address)) {
    if (std::shared_ptr<shell::Webview> webview = (*window)->webview()) {
      (void)webview->with_native(
          [title = window_title(), panel = panel_address](shell::NativeWebview& native) mutable {
            install_offline_page(native, std::move(title), std::move(panel));
          });
    }
  }

  // 8. The signed-out-elsewhere watch, when sharing is (still) on.
  if (signin::shared_signin_enabled()) {
    std::shared_ptr<shell::Window> main_window = *window;
    // The handler lives with the window it is installed on, so it holds the
    // window weakly: a strong hold would keep the window alive forever.
    std::weak_ptr<shell::Window> weak_window = main_window;
    (void)main_window->on_window_event(
        [weak_window, panel = panel_address](const shell::WindowEvent& event) {
          if (auto handle = weak_window.lock()) signin::on_main_window_event(handle, panel, event);
        });
    try {
      std::thread(signin::signed_out_watch_loop, main_window, panel_address).detach();
    } catch (const std::system_error& error) {
      platform::runtime::fatal(error.what());
    }
  }
  return {};
}

}  // namespace orvek::app
