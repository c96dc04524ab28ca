// The set-up hook with the shared sign-in handing off at start-up: the
// production hand-off runs against the fake web application and a Secret
// Service of the sandbox's own, the window and its webview are in memory.
// The main window then opens the session hand-off address, but what the page
// and the offline page keep is the panel address.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "shared-signin/src/vault_entry.h"
#include "src/app_config.h"
#include "src/main/setup_hook.h"
#include "src/offline_page.h"
#include "src/window_title.h"
#include "tests/app/fake_shell.h"
#include "tests/e2e/support/fake_site.h"

namespace orvek::app {
namespace {

using orvek::e2e::FakeSite;
using orvek::e2e::SiteRequest;
using orvek::e2e::SiteResponse;

const std::string kHost = ORVEK_WEB_HOST;
const std::string kPanel = "https://" + kHost + "/app/ternavo?standalone=1&sv=1.0.0.13";

// The keyring daemon forks before it owns its bus name; a client that comes
// first makes the bus start a second daemon, which finds the keyring half
// written and locked, and then waits for a password prompt for ever.
bool wait_for_secret_service() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (std::system("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                    "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                    "string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'") == 0) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

SiteResponse json_reply(const nlohmann::json& body) {
  return SiteResponse{200, "application/json", body.dump(), {}};
}

TEST(SetupHookHandoff, OfflinePageRetriesThePanelAddressNotTheHandOff) {
  if (!orvek::e2e::in_sandbox()) GTEST_SKIP() << "runs inside scripts/e2e-sandbox only";
  auto site = FakeSite::start();
  ASSERT_TRUE(site.has_value()) << site.error();
  (*site)->handle(kHost, "/api/auth/refresh", [](const SiteRequest&) {
    return json_reply({{"token", "fresh-access"}, {"refreshToken", "renewed-refresh-0123456789"}});
  });
  (*site)->handle(kHost, "/api/sso/ticket", [](const SiteRequest&) {
    return json_reply({{"ticket", "ticket-0123456789"}});
  });

  char dir[] = "/tmp/orvek-hook-handoff-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  ::setenv("ORVEK_SIGNIN_DIR", dir, 1);
  ::unsetenv("ORVEK_SHARED_SIGNIN");
  ASSERT_TRUE(wait_for_secret_service());
  const shared_signin::VaultIds ids = shared_signin::vault_entry_ids();
  ASSERT_TRUE(shared_signin::write_vault_record(
      ids, R"({"v":1,"user_id":"user-7","refresh_token":"stored-refresh-0123456789",)"
           R"("updated_at":5})"))
      << "the sandbox has a Secret Service";

  auto manifest = build_app_manifest(nullptr);
  ASSERT_TRUE(manifest.has_value());
  auto app = std::make_shared<testing::FakeApp>(std::move(*manifest));
  ::testing::internal::CaptureStderr();
  auto hooked = setup_hook(*app, "Ternavo", kPanel);
  std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(hooked.has_value()) << hooked.error();
  ASSERT_EQ(app->created.size(), 1u);
  const auto& main_window = app->created[0];
  ASSERT_EQ(
      main_window->settings.url.value.rfind("https://" + kHost + "/api/sso/session?ticket=", 0), 0u)
      << "the hand-off did not happen: " << log;
  EXPECT_EQ(
      main_window->settings.init_script.rfind("window.__OV_PANEL_URL=\"" + kPanel + "\";\n", 0), 0u)
      << main_window->settings.init_script.substr(0, 200);

  testing::RecordingNative native;
  main_window->fake_webview()->run_queued(native);
  EXPECT_EQ(native.error_page_off, 1);
  native.complete(false, platform::shell::web_error::kCannotConnect);
  ASSERT_EQ(native.shown.size(), 1u);
  EXPECT_EQ(native.shown[0], offline_page_html(window_title(), 12, kPanel));
  EXPECT_EQ(native.shown[0].find("/api/sso/session"), std::string::npos);

  (void)shared_signin::delete_vault_record(ids);
  std::filesystem::remove_all(dir);
  // The watcher thread the hook started keeps running until the process ends.
}

}  // namespace
}  // namespace orvek::app
