// Pages in real windows calling host commands through the real command authority with the
// application's resolved capability. Each case is one run of the shell with one window.
//
// A page cannot report through a command when the call under test is refused, so it reports
// by navigating to an address of the fake site, whose handler records the result and ends the
// run.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "manifest/capability.h"
#include "platform/shell/acl/acl_authority.h"
#include "platform/shell/app.h"
#include "platform/shell/facilities/handlers.h"
#include "platform/shell/invocation.h"
#include "tests/e2e/support/fake_site.h"
#include "tests/e2e/support/shell_harness.h"

namespace orvek::e2e {
namespace {

using platform::shell::App;
using platform::shell::Invocation;
using platform::shell::WebviewUrl;
using platform::shell::WindowSettings;

constexpr const char* kResultHost = "app.orvek.example";

// Calls `command` and sends the outcome to the result address.
std::string calling_script(const std::string& command) {
  return R"(<script>
const shell = window.__OV_SHELL__;
shell.invoke(')" +
         command + R"(', {})
  .then((v) => 'ok:' + JSON.stringify(v), (e) => 'err:' + e)
  .then((r) => { location.href = 'https://)" +
         kResultHost + R"(/result?' + encodeURIComponent(r); });
</script>)";
}

std::string page_html(const std::string& command) {
  return "<!doctype html><html><body>" + calling_script(command) + "</body></html>";
}

struct Case {
  const char* name;
  const char* window;
  const char* url;  // "app:" + asset path, or a full https address on the fake site
  const char* command;
  const char* result;  // what the page's call settled with
  bool reached_dispatcher;
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }


const Case kCases[] = {
    {"PanelInMain", "main", "https://app.orvek.example/panel", "tts_available", "ok:true", true},
    {"PanelInMainExplicitPort", "main", "https://app.orvek.example:443/panel?x=1#top",
     "tts_available", "ok:true", true},
    {"PanelInGameWindow", "orvek-game", "https://app.orvek.example/panel", "tts_available",
     "err:Command tts_available not allowed by ACL", false},
    {"PanelInMuldraWindow", "orvek-muldra-", "https://app.orvek.example/panel", "tts_available",
     "ok:true", true},
    {"ForeignHostInMain", "main", "https://foreign.example/panel", "tts_available",
     "err:Command tts_available not allowed by ACL", false},
    {"BareMakerDomainInMain", "main", "https://orvek.example/panel", "tts_available",
     "err:Command tts_available not allowed by ACL", false},
    {"DeepSubdomainInMain", "main", "https://deep.other.orvek.example/panel", "tts_available",
     "ok:true", true},
    {"StubPageInMain", "main", "app:index.html", "tts_available", "ok:true", true},
    {"StubPageInGameWindow", "orvek-game", "app:index.html", "tts_available",
     "err:Command tts_available not allowed by ACL", false},
    // Facility commands: an open one passes the check and reaches the facilities, a closed
    // one is refused before anything runs.
    {"OpenFacilityCommand", "main", "https://app.orvek.example/panel", "app|identifier",
     "ok:\"example.orvek.shell.e2e\"", false},
    {"ClosedFacilityCommand", "main", "https://app.orvek.example/panel", "window|set_title",
     "err:Command window|set_title not allowed by ACL", false},
    // Admitted, then not handled: the dispatcher's answer decides.
    {"AdmittedButUnhandled", "main", "https://app.orvek.example/panel", "ivra_set_options",
     "err:Command ivra_set_options not found", true},
};

class AclEndToEnd : public testing::TestWithParam<Case> {};

TEST_P(AclEndToEnd, PageCallSettlesAsTheCapabilitySays) {
  const Case& c = GetParam();
  auto started = FakeSite::start();
  ASSERT_TRUE(started) << started.error();
  std::unique_ptr<FakeSite> site = std::move(*started);

  const std::string url = c.url;
  const bool own_page = url.starts_with("app:");
  if (!own_page) {
    const std::string rest = url.substr(std::string("https://").size());
    const std::string host = rest.substr(0, rest.find_first_of(":/"));
    site->page(host, "/panel", page_html(c.command));
  }

  std::mutex mutex;
  std::string result;
  std::atomic<App*> running{nullptr};
  site->handle(kResultHost, "/result", [&](const SiteRequest& request) {
    {
      std::lock_guard lock(mutex);
      result = request.query;
    }
    if (App* app = running.load()) app->exit(0);
    SiteResponse response;
    response.body = "<!doctype html>done";
    return response;
  });

  std::vector<std::string> dispatched;
  auto dispatcher = [&](Invocation& call) {
    dispatched.push_back(call.name());
    if (call.name() == "tts_available") {
      call.resolve(true);
      return true;
    }
    return false;
  };

  auto authority = std::make_shared<platform::shell::acl::AclAuthority>(
      std::make_shared<const platform::shell::acl::ResolvedCapability>(
          manifest::resolve_capability()));
  auto assets = std::make_shared<MemoryAssets>(
      std::map<std::string, std::string, std::less<>>{{"/index.html", page_html(c.command)}});
  platform::shell::Manifest manifest = test_manifest(authority, assets);
  manifest.facilities = platform::shell::facilities::core_facility_handlers();

  auto code =
      run_shell(std::move(manifest), dispatcher, [&](App& app) -> std::expected<void, std::string> {
        running = &app;
        WindowSettings settings;
        settings.label = c.window;
        settings.url = own_page ? WebviewUrl::app(url.substr(4)) : WebviewUrl::external(url);
        auto window = app.create_window(settings);
        if (!window) return std::unexpected(window.error());
        return {};
      });
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, 0) << "the page never reported";
  std::lock_guard lock(mutex);
  char* decoded = g_uri_unescape_string(result.c_str(), nullptr);
  ASSERT_NE(decoded, nullptr) << result;
  EXPECT_EQ(std::string(decoded), c.result);
  g_free(decoded);
  EXPECT_EQ(!dispatched.empty(), c.reached_dispatcher);
}

INSTANTIATE_TEST_SUITE_P(Calls, AclEndToEnd, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace orvek::e2e
