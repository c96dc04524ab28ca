// The program itself, started like a user starts it, against the fake web
// application: its main window, page globals, host commands through the
// script interface, and its page scripts at work in the real webview.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app_e2e/program_run.h"
#include "tests/e2e/support/fake_site.h"

namespace orvek::app::e2e {
namespace {

using nlohmann::json;
using orvek::e2e::FakeSite;
using orvek::e2e::SiteRequest;
using orvek::e2e::SiteResponse;

const std::string kHost = ORVEK_WEB_HOST;
const std::string kMaker = ORVEK_MAKER_DOMAIN;
const std::string kPanel = "https://" + kHost + "/app/ternavo?standalone=1&sv=1.0.0.13";

// The panel page's first script: it runs right after the page scripts of the
// program, so what it sees is what they left.
const std::string kGlobalsPage = std::string("<!doctype html><html><head>") + kReportHelper + R"(
<script>
(async function () {
  var r = {kind: 'globals', href: location.href, panel: window.__OV_PANEL_URL,
    boot: window.__OV_BOOT_LANG, desktop: window.__ORVEK_DESKTOP__ === true,
    guard: window.__OV_SCOPE_GUARD__ === true, target: typeof window.__ovScopeTarget};
  var text = function (e) { return e && e.message ? e.message : String(e); };
  try { r.tts = await window.__OV_SHELL__.invoke('tts_available', {}); }
  catch (e) { r.tts = 'rejected: ' + text(e); }
  try { await window.__OV_SHELL__.invoke('ivra_set_options', {}); r.ivra = 'resolved'; }
  catch (e) { r.ivra = text(e); }
  // A window manager maximizes the window once it maps it.
  var started = Date.now();
  while (window.innerWidth <= 1280 && Date.now() - started < 10000) {
    await new Promise(function (ok) { setTimeout(ok, 50); });
  }
  r.width = window.innerWidth;
  r.height = window.innerHeight;
  report(r);
})();
</script></head><body>panel</body></html>)";

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!orvek::e2e::in_sandbox()) GTEST_SKIP() << "runs inside scripts/e2e-sandbox only";
    auto site = FakeSite::start();
    ASSERT_TRUE(site.has_value()) << site.error();
    site_ = std::move(*site);
    site_->handle(kHost, "/report", [](const SiteRequest&) {
      return SiteResponse{204, "text/plain", "", {}};
    });
    char dir[] = "/tmp/orvek-e2e-tools-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    tools_ = dir;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!tools_.empty()) std::filesystem::remove_all(tools_, ignored);
  }
  std::map<std::string, std::string> env(bool with_speech_tool) {
    if (with_speech_tool) {
      std::ofstream(tools_ / "spd-say")
          << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$SPEECH_LOG\"; done\n"
             "echo -- >> \"$SPEECH_LOG\"\n";
      std::filesystem::permissions(tools_ / "spd-say", std::filesystem::perms::owner_all);
    }
    return {{"PATH", tools_.string() + ":/usr/bin:/bin"},
            {"SPEECH_LOG", (tools_ / "speech.log").string()},
            {"ORVEK_SHARED_SIGNIN", "0"}};
  }
  std::string speech_log() const {
    std::ifstream in(tools_ / "speech.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::unique_ptr<FakeSite> site_;
  std::filesystem::path tools_;
};

TEST_F(Program, NoArgumentShowsThePanelAddressMaximizedWithItsGlobals) {
  site_->page(kHost, "/app/ternavo", kGlobalsPage);
  ProgramRun program({}, env(false));
  ASSERT_TRUE(program.started());
  auto found = wait_for_reports(*site_, 1, kind_is("globals"));
  ASSERT_EQ(found.size(), 1u) << program.log();
  const json& r = found[0];
  EXPECT_EQ(r["href"], kPanel);
  EXPECT_EQ(r["panel"], kPanel);
  EXPECT_EQ(r["boot"], "") << "no `reg` here: no boot language";
  EXPECT_EQ(r["desktop"], true);
  EXPECT_EQ(r["guard"], true);
  EXPECT_EQ(r["target"], "function");
  EXPECT_EQ(r["tts"], false) << "no speech tool on PATH";
  EXPECT_EQ(r["ivra"], "Command ivra_set_options not found");
  EXPECT_GT(r["width"].get<int>(), 1280) << "maximized beyond the restored 1280 by 800";
  EXPECT_GT(r["height"].get<int>(), 800);
  EXPECT_NE(program.log().find("[orvek-signin] start: off\n"), std::string::npos) << program.log();
}

TEST_F(Program, AcceptedArgumentIsShownAndKeptAsGiven) {
  site_->page(kHost, "/app/ternavo", kGlobalsPage);
  const std::string given = "https://" + kHost + "/app/ternavo?from=%41rgument";
  ProgramRun program({given, "ignored-second"}, env(false));
  auto found = wait_for_reports(*site_, 1, kind_is("globals"));
  ASSERT_EQ(found.size(), 1u) << program.log();
  EXPECT_EQ(found[0]["href"], given);
  EXPECT_EQ(found[0]["panel"], given);
}

TEST_F(Program, RefusedArgumentFallsBackToThePanelAddress) {
  site_->page(kHost, "/app/ternavo", kGlobalsPage);
  ProgramRun program({"https://other." + kMaker + "/app/ternavo"}, env(false));
  auto found = wait_for_reports(*site_, 1, kind_is("globals"));
  ASSERT_EQ(found.size(), 1u) << program.log();
  EXPECT_EQ(found[0]["href"], kPanel);
}

TEST_F(Program, BootLanguageComesFromTheInstallerRecord) {
  site_->page(kHost, "/app/ternavo", kGlobalsPage);
  // `reg` as on the other platform: the value line of the product's key.
  std::ofstream(tools_ / "reg")
      << "#!/bin/sh\n[ \"$2\" = 'HKCU\\Software\\orvek\\Orvek-ternavo' ] || exit 1\n"
         "printf '\\r\\n    Installer Language    REG_SZ    1065\\r\\n\\r\\n'\n";
  std::filesystem::permissions(tools_ / "reg", std::filesystem::perms::owner_all);
  ProgramRun program({}, env(false));
  auto found = wait_for_reports(*site_, 1, kind_is("globals"));
  ASSERT_EQ(found.size(), 1u) << program.log();
  EXPECT_EQ(found[0]["boot"], "fa");
}

// The desktop bridge in the real webview: a ping answered with a pong once
// the host has speech, and speak messages from frames of other hosts passed
// on only from trusted origins. Frames post in a fixed order, and host
// commands run in order of arrival, so the last trusted text spoken shows
// that the earlier untrusted one was dropped, not delayed.
TEST_F(Program, BridgeSpeaksForTrustedOriginsOnly) {
  const std::string frame = std::string("<!doctype html><script>") +
                            "parent.postMessage({type:'orvek.tts.speak',text:'from ' + "
                            "location.hostname}, '*');"
                            "parent.postMessage({type:'frame-done'}, '*');</script>";
  site_->page("foreign.example", "/frame", frame);
  site_->page("other." + kMaker, "/frame", frame);
  site_->page(kHost, "/app/ternavo",
              std::string("<!doctype html><html><head>") + kReportHelper + R"(
<script>
var frames = ['https://foreign.example/frame', 'https://other.)" +
                  kMaker + R"(/frame'];
var pongs = 0;
function nextFrame() {
  var src = frames.shift();
  if (!src) {
    postMessage({type: 'orvek.tts.speak', text: 'from the panel itself', lang: 'en-US',
      rate: 1.5}, '*');
    report({kind: 'bridge', pongs: pongs});
    return;
  }
  var f = document.createElement('iframe');
  f.src = src;
  document.body.appendChild(f);
}
addEventListener('message', function (e) {
  if (e.data && e.data.type === 'orvek.tts.pong') { pongs++; nextFrame(); }
  if (e.data && e.data.type === 'frame-done') nextFrame();
});
addEventListener('DOMContentLoaded', function () {
  postMessage({type: 'orvek.tts.ping'}, '*');
});
</script></head><body></body></html>)");
  ProgramRun program({}, env(true));
  auto found = wait_for_reports(*site_, 1, kind_is("bridge"));
  ASSERT_EQ(found.size(), 1u) << program.log();
  EXPECT_EQ(found[0]["pongs"], 1);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (speech_log().find("[from the panel itself]") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string log = speech_log();
  EXPECT_NE(log.find("[-r]\n[0]\n[-l]\n[fa]\n[--]\n[from other." + kMaker + "]"), std::string::npos)
      << log;
  EXPECT_NE(log.find("[-r]\n[50]\n[-l]\n[en]\n[--]\n[from the panel itself]"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("foreign.example"), std::string::npos) << log;
}

// A page on the launcher's entry page: it reports each load, and after a
// while whether it is still there (a bounced document is gone by then).
std::string entry_page() {
  return std::string("<!doctype html><html><head>") + kReportHelper + R"(
<script>
report({kind: 'entry', href: location.href});
setTimeout(function () {
  report({kind: 'settled', href: location.href,
    stored: sessionStorage.getItem('orvek.scope.bounce')});
}, 1500);
</script></head><body>launcher</body></html>)";
}

TEST_F(Program, ScopeGuardBouncesThreeTimesThenStays) {
  site_->page(kHost, "/", entry_page());
  site_->page(kHost, "/app/ternavo",
              std::string("<!doctype html><html><head>") + kReportHelper +
                  R"(<script>
report({kind: 'panel', href: location.href}).then(function () { location.href = '/'; });
</script></head><body>panel</body></html>)");
  ProgramRun program({}, env(false));
  auto settled = wait_for_reports(*site_, 1, kind_is("settled"));
  ASSERT_EQ(settled.size(), 1u) << program.log();
  EXPECT_EQ(settled[0]["href"], "https://" + kHost + "/");
  json stored = json::parse(settled[0]["stored"].get<std::string>());
  EXPECT_EQ(stored["n"], 3);
  // Counted at the server: a bounced document may be gone before its own report is sent.
  std::map<std::string, int> loads;
  for (const SiteRequest& request : site_->requests()) {
    if (request.method == "GET")
      loads[request.path + (request.query.empty() ? "" : "?") + request.query]++;
  }
  EXPECT_EQ(loads["/app/ternavo?standalone=1&sv=1.0.0.13"], 4) << "the start and three bounces";
  EXPECT_EQ(loads["/"], 4) << "four drifts";
}

TEST_F(Program, ScopeGuardCountsInTheAddressWhenStorageIsUnusable) {
  site_->page(kHost, "/", entry_page());
  // Stored text that is not JSON makes the guard fall back to the address;
  // the launcher carries "ovb" along as a real one keeps its query.
  site_->page(kHost, "/app/ternavo",
              std::string("<!doctype html><html><head>") + kReportHelper +
                  R"(<script>
sessionStorage.setItem('orvek.scope.bounce', 'not json');
var ovb = new URL(location.href).searchParams.get('ovb');
report({kind: 'panel', href: location.href}).then(function () {
  location.href = '/' + (ovb ? '?ovb=' + ovb : '');
});
</script></head><body>panel</body></html>)");
  ProgramRun program({}, env(false));
  auto settled = wait_for_reports(*site_, 1, kind_is("settled"));
  ASSERT_EQ(settled.size(), 1u) << program.log();
  EXPECT_EQ(settled[0]["href"], "https://" + kHost + "/?ovb=2");
  auto panels = wait_for_reports(*site_, 3, kind_is("panel"), std::chrono::seconds(1));
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panels[0]["href"], kPanel);
  EXPECT_EQ(panels[1]["href"], kPanel + "&ovb=1");
  EXPECT_EQ(panels[2]["href"], kPanel + "&ovb=2");
}

}  // namespace
}  // namespace orvek::app::e2e
