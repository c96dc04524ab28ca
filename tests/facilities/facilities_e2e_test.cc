// Open facility commands called from a page in a real window, admitted by the application's
// capability: reading what the application and the window are, paths, an event round trip
// through the event facility, a tray icon with a menu created and released, the internal
// maximise toggle; a closed command stays refused.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "manifest/capability.h"
#include "platform/shell/acl/acl_authority.h"
#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "platform/shell/facilities/handlers.h"
#include "platform/shell/invocation.h"
#include "tests/e2e/support/shell_harness.h"

namespace orvek::e2e {
namespace {

using platform::shell::App;
using platform::shell::Invocation;
using platform::shell::WebviewUrl;
using platform::shell::WindowSettings;

// The page reports through `tts_speak`, an application command the capability grants.
constexpr const char* kPage = R"(<!doctype html><html><body><script>
const shell = window.__OV_SHELL__;
const settle = (p) => p.then((v) => 'ok:' + JSON.stringify(v), (e) => 'err:' + e);
(async () => {
  const r = {};
  r.version = await settle(shell.invoke('app|version'));
  r.name = await settle(shell.invoke('app|name'));
  r.size = await settle(shell.invoke('window|inner_size'));
  r.title = await settle(shell.invoke('window|title'));
  r.outer = await shell.invoke('window|outer_size');
  r.outerPosition = await shell.invoke('window|outer_position');
  r.innerPosition = await shell.invoke('window|inner_position');
  r.minimized = await settle(shell.invoke('window|is_minimized'));
  r.windows = await settle(shell.invoke('window|get_all'));
  r.setTitle = await settle(shell.invoke('window|set_title', {title: 'changed'}));
  r.join = await settle(shell.invoke('path|join', {paths: ['/a', 'b', '..', 'c.txt']}));
  r.home = await settle(shell.invoke('path|resolve_directory', {directory: 'home'}));

  let heard;
  const payload = new Promise((resolve) => { heard = resolve; });
  const unlisten = await shell.listen('orvek://facility-check', (e) => heard(e.payload));
  r.emit = await settle(shell.invoke('event|emit',
      {event: 'orvek://facility-check', payload: {n: 1}}));
  r.heard = JSON.stringify(await payload);
  unlisten();

  const menu = await shell.invoke('menu|new', {kind: 'Menu'});
  const tray = await shell.invoke('tray|new', {options: {id: 'check', menu: menu[0]}});
  r.trayFound = await settle(shell.invoke('tray|get_by_id', {id: 'check'}));
  r.trayRid = JSON.stringify(tray[0]);
  r.closeTray = await settle(shell.invoke('resources|close', {rid: tray[0]}));
  r.closeMenu = await settle(shell.invoke('resources|close', {rid: menu[0]}));
  r.trayGone = await settle(shell.invoke('tray|get_by_id', {id: 'check'}));

  r.toggle = await settle(shell.invoke('window|internal_toggle_maximize'));
  // The window manager carries the change out after the call returns.
  for (let i = 0; i < 100; i++) {
    r.maximized = await settle(shell.invoke('window|is_maximized'));
    if (r.maximized === 'ok:true') break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return r;
})().then((r) => shell.invoke('tts_speak', {text: JSON.stringify(r)}),
          (e) => shell.invoke('tts_speak', {text: JSON.stringify({exception: String(e)})}));
</script></body></html>)";

// The page makes its calls one after another, gathers the answers in one object and sends that as
// JSON text through tts_speak, which also ends the run. The expectations are therefore checked
// after the loop has finished. Answers passed through the page's settle() read "ok:" plus the JSON
// of the value, or "err:" plus the error, so a string result carries its own quotes: 1.0.0 arrives
// as ok:"1.0.0".
TEST(FacilityCommands, PageCallsOpenCommandsInARealWindow) {
  std::mutex mutex;
  nlohmann::json report;
  auto dispatcher = [&](Invocation& call) {
    // Returning false marks the call as not handled here; the facility commands get their handlers
    // from the manifest below.
    if (call.name() != "tts_speak") return false;
    {
      std::lock_guard lock(mutex);
      // With exceptions turned off, malformed text yields a discarded value instead of throwing
      // out of the dispatcher. A missing argument becomes JSON null. Both fail the is_object()
      // check later.
      report = nlohmann::json::parse(platform::shell::arg_string(call, "text").value_or("null"),
                                     nullptr, false);
    }
    call.resolve(nullptr);
    call.app().exit(0);
    return true;
  };

  // The authority is built from the application's own resolved capability, not from TestAuthority,
  // so a changed grant there can change the outcome of this test.
  auto authority = std::make_shared<platform::shell::acl::AclAuthority>(
      std::make_shared<const platform::shell::acl::ResolvedCapability>(
          manifest::resolve_capability()));
  auto assets = std::make_shared<MemoryAssets>(
      std::map<std::string, std::string, std::less<>>{{"/index.html", kPage}});
  platform::shell::Manifest manifest = test_manifest(authority, assets);
  // test_manifest() does not set the facility handlers, so they are added before the manifest is
  // moved into run_shell().
  manifest.facilities = platform::shell::facilities::core_facility_handlers();

  auto code =
      run_shell(std::move(manifest), dispatcher, [](App& app) -> std::expected<void, std::string> {
        WindowSettings settings;
        settings.label = "main";
        settings.title = "Facility page";
        settings.inner_size = {900, 600};
        settings.url = WebviewUrl::app("index.html");
        auto window = app.create_window(settings);
        // Handing the error on makes a window that cannot be created fail the run at once, rather
        // than leaving it to wait for the time limit.
        if (!window) return std::unexpected(window.error());
        return {};
      });
  ASSERT_TRUE(code) << code.error();
  // The dispatcher exits with 0 once a report is in, while the time limit exits with 124.
  ASSERT_EQ(*code, 0) << "the page never reported";

  std::lock_guard lock(mutex);
  ASSERT_TRUE(report.is_object()) << report.dump();
  // Some calls on the page are awaited without settle(). If one of them is rejected, the script
  // stops and sends an object holding just the exception, so this check shows the cause before the
  // missing fields fail.
  EXPECT_FALSE(report.contains("exception")) << report.dump();
  EXPECT_EQ(report["version"], "ok:\"1.0.0\"");
  EXPECT_EQ(report["name"], "ok:\"shell-e2e\"");
  EXPECT_EQ(report["title"], "ok:\"Facility page\"");
  EXPECT_EQ(report["windows"], "ok:[\"main\"]");
  // Under the test display the scale factor is 1.
  EXPECT_EQ(report["size"], "ok:{\"height\":600,\"width\":900}");
  // The window manager's frame surrounds the content area.
  EXPECT_GE(report["outer"]["width"].get<int>(), 900) << report["outer"];
  // The width may equal the content's 900, since a frame can lack side borders, but the height
  // must exceed 600. The positions below follow the same pattern: equal x is accepted, while y
  // must differ.
  EXPECT_GT(report["outer"]["height"].get<int>(), 600) << report["outer"];
  EXPECT_GE(report["innerPosition"]["x"].get<int>(), report["outerPosition"]["x"].get<int>());
  EXPECT_GT(report["innerPosition"]["y"].get<int>(), report["outerPosition"]["y"].get<int>());
  EXPECT_EQ(report["minimized"], "ok:false");
  // The capability does not grant this command. settle() turns the rejection into text, so the
  // script carries on after it.
  EXPECT_EQ(report["setTitle"], "err:Command window|set_title not allowed by ACL");
  // The ".." cancels "b", so "/a", "b", "..", "c.txt" becomes "/a/c.txt".
  EXPECT_EQ(report["join"], "ok:\"/a/c.txt\"");
  // The home directory differs between machines, so the check asks just for a string that starts
  // with a slash.
  EXPECT_TRUE(report["home"].get<std::string>().starts_with("ok:\"/")) << report["home"];
  EXPECT_EQ(report["emit"], "ok:null");
  // The page subscribes before it emits and waits for the payload before it unsubscribes. This
  // value is plain JSON without the "ok:" prefix because it does not go through settle().
  EXPECT_EQ(report["heard"], "{\"n\":1}");
  // trayRid is the JSON text of the id that tray|new returned: an id of 7 is reported as "7", and
  // the look-up must then give "ok:7".
  EXPECT_EQ(report["trayFound"], "ok:" + report["trayRid"].get<std::string>());
  EXPECT_EQ(report["closeTray"], "ok:null");
  EXPECT_EQ(report["closeMenu"], "ok:null");
  // The same look-up that found the tray icon must give null once its resource is closed.
  EXPECT_EQ(report["trayGone"], "ok:null");
  EXPECT_EQ(report["toggle"], "ok:null");
  // The page asks up to 100 times with 50 ms pauses, about 5 seconds of waiting, which fits in the
  // default limit of 30 seconds. The last answer is kept, so a window that stays unmaximised shows
  // up here as a mismatch, not as a timeout.
  EXPECT_EQ(report["maximized"], "ok:true");
}

}  // namespace
}  // namespace orvek::e2e
