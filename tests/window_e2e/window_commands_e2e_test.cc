// The window commands of the real program under a window manager: what the
// page asks is really carried out on its window, further windows and second
// copies open on the panel host only, and the own-page commands.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "tests/app_e2e/program_run.h"
#include "tests/e2e/support/fake_site.h"
#include "tests/window_e2e/page_steps.h"
#include "tests/window_e2e/x_windows.h"

namespace orvek::app::e2e {
namespace {

using nlohmann::json;
using orvek::e2e::FakeSite;
using orvek::e2e::SiteRequest;
using orvek::e2e::SiteResponse;

const std::string kHost = ORVEK_WEB_HOST;
const std::string kOrigin = "https://" + kHost;
// The address that further windows must see in window.__OV_PANEL_URL. The tests compare it as a
// whole string, so a change to the path, to "standalone" or to "sv" in the program's built-in
// address has to be made here too.
const std::string kPanel = kOrigin + "/app/ternavo?standalone=1&sv=1.0.0.13";
// The main window's title in the sandbox's language.
const std::string kMainTitle = "Ternavo";

// Wraps a script into a whole document. The helpers come before the script because it runs as soon
// as it is parsed, and at that moment the body does not exist yet, so a script must not touch
// document.body directly.
std::string page(const std::string& script) {
  return std::string("<!doctype html><html><head>") + kPageHelpers + "<script>\n" + script +
         "\n</script></head><body></body></html>";
}

class WindowCommands : public ::testing::Test {
 protected:
  // Outside the sandbox the skip returns before a site is started, so site_ stays null; gtest then
  // leaves out the test body, which would dereference it. A failed ASSERT here has the same
  // effect.
  void SetUp() override {
    if (!orvek::e2e::in_sandbox()) GTEST_SKIP() << "runs inside scripts/e2e-sandbox only";
    auto site = FakeSite::start();
    ASSERT_TRUE(site.has_value()) << site.error();
    site_ = std::move(*site);
    // Pages deliver their findings to this path. The empty 204 only completes the request; the
    // test reads the content later from what the site has recorded.
    site_->handle(kHost, "/report", [](const SiteRequest&) {
      return SiteResponse{204, "text/plain", "", {}};
    });
    steps_.serve(*site_, kHost);
  }
  // The main window's title depends on the language, and the tests find that window by title.
  // LC_ALL and LANGUAGE would take precedence over LANG, so both are emptied to keep the caller's
  // own locale out.
  std::map<std::string, std::string> env() const {
    return {{"ORVEK_SHARED_SIGNIN", "0"}, {"LANG", "C"}, {"LANGUAGE", ""}, {"LC_ALL", ""}};
  }
  // Waits for a report of this kind and returns the first one. If none arrives the result is a
  // null json, which is_object() tells apart from a real report.
  json report_of(const std::string& kind) {
    auto found = wait_for_reports(*site_, 1, kind_is(kind));
    if (found.empty()) return json();
    return found[0];
  }
  // Counts what the site has received up to now, without waiting. The query is compared whole and
  // without its "?", so "n=2" matches "/w?n=2" but not "/w?n=2&x=1". A count of zero proves
  // something only when the request would have come by then.
  std::size_t requests_for(const std::string& path, const std::string& query) const {
    std::size_t count = 0;
    for (const auto& request : site_->requests()) {
      if (request.path == path && request.query == query) ++count;
    }
    return count;
  }

  std::unique_ptr<FakeSite> site_;
  PageSteps steps_;
};

bool near(int value, int expected, int slack = 2) { return std::abs(value - expected) <= slack; }

// Centred on the 1920 by 1080 screen (the window manager's title bar makes
// the client sit a little low).
bool centred(const XWindow& w) {
  // The coordinates are those of the client area. A 1280 by 800 window at x=320, y=140 has its
  // centre at exactly 960, 540; pushed down by a title bar to y=180 it is 40 too low and still
  // passes.
  return near(w.x + w.width / 2, 960, 8) && std::abs(w.y + w.height / 2 - 540) <= 40;
}

// Asks the X server afresh at every call, so it can serve as a condition that is polled. With no
// active window the id is empty and equals no window's id.
bool has_focus(const XWindow& w) { return x_active_window() == w.id; }

// One further window "private-ctl" runs every op on itself and waits after
// each one until the test has seen the window manager carry it out.
TEST_F(WindowCommands, WindowCtlActsOnTheCallingWindow) {
  site_->page(kHost, "/app/ternavo", page(R"(
    call('orvek_open_window', {url: location.origin + '/ctl', title: 'private-ctl'})
      .then(function (r) { report({kind: 'opened', reply: r}); });)"));
  // Each row holds a report name, the op and an optional width and height. The page stops at
  // proceed(name) until the test releases that name, so names and order must agree with the step
  // table below. 'Maximize' and 'size ' differ from real ops by one character, to show that an op
  // is matched exactly.
  site_->page(kHost, "/ctl", page(R"(
    var ops = [['size-default', 'size'], ['size-small', 'size', 100, 100],
      ['maximize', 'maximize'], ['size-after-maximize', 'size', 1000, 700],
      ['fullscreen', 'fullscreen'], ['size-after-fullscreen', 'size'],
      ['frameless', 'frameless'], ['framed', 'framed'], ['unknown', 'Maximize'],
      ['blank', 'size '], ['close', 'close']];
    (async function () {
      for (var i = 0; i < ops.length; i++) {
        var o = ops[i];
        var reply = await call('orvek_window_ctl', {op: o[1], width: o[2], height: o[3]});
        report({kind: o[0], reply: reply});
        await proceed(o[0]);
      }
    })();)"));
  // The pages are registered before the program starts, since it asks for its panel page on its
  // own as soon as it runs.
  ProgramRun program({}, env());
  ASSERT_TRUE(program.started());
  ASSERT_EQ(report_of("opened").value("reply", ""), "null") << program.log();

  struct Step {
    const char* name;
    std::string reply;
    // Checked against the window as the X server shows it, not against the reply: a "null" reply
    // alone does not prove that the window manager has acted.
    std::function<bool(const XWindow&)> done;
  };
  // Besides the exact size this demands that the window is no longer maximized or fullscreen, so
  // "size" has to leave those states as well.
  auto sized = [](int width, int height) {
    // Captures by copy, because the returned function is called after the parameters of the outer
    // one are gone.
    return [=](const XWindow& w) {
      return w.width == width && w.height == height && !w.has("_NET_WM_STATE_MAXIMIZED_VERT") &&
             !w.has("_NET_WM_STATE_FULLSCREEN");
    };
  };
  // The order matters, as each step starts from the state the one before it left. "size" without
  // numbers gives 1280 by 800, and 100 by 100 is raised to the minimum of 320 by 240. The refused
  // ops come after "framed" and must leave both size and title bar as they were.
  const Step steps[] = {
      {"size-default", "null", [&](const XWindow& w) { return sized(1280, 800)(w) && centred(w); }},
      {"size-small", "null", sized(320, 240)},
      {"maximize", "null",
       [](const XWindow& w) {
         // Any width above 1800 will do here, while fullscreen below must cover the 1920 by 1080
         // screen exactly.
         return w.has("_NET_WM_STATE_MAXIMIZED_VERT") && w.has("_NET_WM_STATE_MAXIMIZED_HORZ") &&
                w.width > 1800;
       }},
      {"size-after-maximize", "null", sized(1000, 700)},
      {"fullscreen", "null",
       [](const XWindow& w) {
         return w.has("_NET_WM_STATE_FULLSCREEN") && w.width == 1920 && w.height == 1080;
       }},
      {"size-after-fullscreen", "null", sized(1280, 800)},
      {"frameless", "null",
       [](const XWindow& w) {
         // The entries are left, right, top and bottom. The size check guards the indexing, since
         // the list is empty while the window has no frame property. Frameless means no top edge,
         // with at most 2 pixels left and right together.
         return w.frame.size() == 4 && w.frame[2] == 0 && w.frame[0] + w.frame[1] <= 2;
       }},
      {"framed", "null", [](const XWindow& w) { return w.frame.size() == 4 && w.frame[2] > 10; }},
      {"unknown", "error: orvek_window_ctl: unknown op",
       [&](const XWindow& w) { return sized(1280, 800)(w) && w.frame.at(2) > 10; }},
      {"blank", "error: orvek_window_ctl: unknown op",
       [&](const XWindow& w) { return sized(1280, 800)(w); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    json r = report_of(step.name);
    EXPECT_EQ(r.value("reply", "(none)"), step.reply) << program.log();
    // The page is held at its proceed call meanwhile, so no later op can change the window while
    // this one is being polled.
    auto window = wait_for_x_window("private-ctl", [&](const XWindow& w) { return step.done(w); });
    if (!window) {
      // Reads the windows once more for the message, because a wait that timed out returns no
      // window to describe.
      auto now = x_windows_named("private-ctl");
      ADD_FAILURE() << "not carried out; now " << now.size() << " windows"
                    << (now.empty()
                            ? ""
                            : ": " + std::to_string(now[0].width) + "x" +
                                  std::to_string(now[0].height) + "+" + std::to_string(now[0].x) +
                                  "+" + std::to_string(now[0].y));
    }
    // Released after a failure too; otherwise the page would stay at this step and all later steps
    // would fail with it.
    steps_.release(step.name);
  }
  // "close" closes the calling window as the user would (its page may not
  // live to see the answer); the main window stays.
  auto gone_until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // wait_for_x_window waits for a window to be there, so waiting for one to vanish needs its own
  // loop, with a deadline of 20 seconds.
  while (!x_windows_named("private-ctl").empty() && std::chrono::steady_clock::now() < gone_until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(x_windows_named("private-ctl").empty());
  EXPECT_EQ(x_windows_named(kMainTitle).size(), 1u);
  steps_.release("close");
}

// "size" centres the window for the size it has just been given, although the
// resize has not yet been carried out when the centring is asked for.
TEST_F(WindowCommands, SizeCentresTheWindowForItsNewSize) {
  // Maximizing first makes the old size very different from the new one. Centred for its new size,
  // a 640 by 480 window sits near x=640, y=300. Placed for the maximized size it would start near
  // the top left corner, with its centre around 320, 240, and fail the check.
  site_->page(kHost, "/app/ternavo", page(R"(
    call('orvek_open_window', {url: location.origin + '/ctl', title: 'private-ctl'});)"));
  site_->page(kHost, "/ctl", page(R"(
    (async function () {
      await call('orvek_window_ctl', {op: 'maximize'});
      await proceed('maximized');
      report({kind: 'sized', reply: await call('orvek_window_ctl', {op: 'size', width: 640,
        height: 480})});
    })();)"));
  ProgramRun program({}, env());
  // The page's "size" is held back until the maximizing is visible, or the two requests could
  // overlap and the window might never have been large.
  ASSERT_TRUE(wait_for_x_window(
      "private-ctl", [](const XWindow& w) { return w.has("_NET_WM_STATE_MAXIMIZED_VERT"); }));
  steps_.release("maximized");
  ASSERT_EQ(report_of("sized").value("reply", ""), "null") << program.log();
  EXPECT_TRUE(wait_for_x_window("private-ctl", [](const XWindow& w) {
    return w.width == 640 && w.height == 480 && centred(w);
  }));
}

TEST_F(WindowCommands, FrontFocusesTheCallingWindow) {
  // The other window must have taken the focus before "front" is asked for. Without that wait the
  // main window could have kept the focus all along, and the last check would pass without "front"
  // doing anything.
  site_->page(kHost, "/app/ternavo", page(R"(
    (async function () {
      await call('orvek_open_window', {url: location.origin + '/other', title: 'private-other'});
      await proceed('other-focused');
      report({kind: 'front', reply: await call('orvek_window_ctl', {op: 'front'})});
    })();)"));
  site_->page(kHost, "/other", page(""));
  ProgramRun program({}, env());
  ASSERT_TRUE(wait_for_x_window("private-other", has_focus))
      << "a new further window takes the focus";
  steps_.release("other-focused");
  EXPECT_EQ(report_of("front").value("reply", ""), "null") << program.log();
  EXPECT_TRUE(wait_for_x_window(kMainTitle, has_focus));
}

// The calls are awaited one by one, so "again" is made when "first" has already been answered. The
// script's raw string is broken up in places to splice in the host, as those addresses need
// another scheme or a port and cannot use location.origin.
TEST_F(WindowCommands, OpenWindowOnThePanelHostOnly) {
  // Further windows get the built-in panel address, whatever the main window
  // was started with.
  site_->page(kHost, "/app/ternavo",
              page(R"(
    (async function () {
      var o = location.origin, r = {kind: 'replies'};
      r.http = await call('orvek_open_window', {url: 'http://)" +
                   kHost + R"(/w'});
      r.foreign = await call('orvek_open_window', {url: 'https://foreign.example/w'});
      r.bad = await call('orvek_open_window', {url: 'nope'});
      r.first = await call('orvek_open_window', {url: o + '/w?n=1', title: 'Tom & Jerry!'});
      r.again = await call('orvek_open_window', {url: o + '/w?n=2', title: 'Tom & Jerry!'});
      r.main = await call('orvek_open_window', {url: o + '/w?n=3', title: 'main'});
      r.small = await call('orvek_open_window', {url: o + '/w?n=4', title: 'private-w',
        width: 100, height: 100});
      r.port = await call('orvek_open_window', {url: 'https://)" +
                   kHost +
                   R"(:8443/w?n=5', title: 'private-port'});
      r.muldra = await call('orvek_open_window', {url: o + '/w?n=6',
        title: 'orvek-mul dra-Board 2!'});
      r.nearMiss = await call('orvek_open_window', {url: o + '/w?n=7', title: 'Orvek-Muldra-x'});
      report(r);
    })();)"));
  // One page serves all these windows and names its report after its number: "/w?n=4" reports as
  // "w4". The reply of tts_available is turned into text, so a refusal and a plain false can be
  // compared alike.
  site_->page(kHost, "/w", page(R"(
    (async function () {
      report({kind: 'w' + new URLSearchParams(location.search).get('n'), href: location.href,
        panel: window.__OV_PANEL_URL, boot: typeof window.__OV_BOOT_LANG,
        tts: String(await call('tts_available')), width: innerWidth, height: innerHeight});
    })();)"));
  // The argument gives the main window an address other than kPanel, so a further window that
  // merely inherited the main window's address would be noticed.
  ProgramRun program({kOrigin + "/app/ternavo?from=argument"}, env());
  json r = report_of("replies");
  ASSERT_TRUE(r.is_object()) << program.log();
  EXPECT_EQ(r["http"], "error: orvek_open_window: foreign host refused");
  EXPECT_EQ(r["foreign"], "error: orvek_open_window: foreign host refused");
  EXPECT_EQ(r["bad"], "error: orvek_open_window: bad address");
  // "null" stands for accepted. That includes "again" and "main", which are answered like the
  // others although they open no new window.
  for (const char* key : {"first", "again", "main", "small", "port", "muldra", "nearMiss"}) {
    EXPECT_EQ(r[key], "null") << key;
  }

  // A label that no window pattern fits: the page may call nothing.
  json first = report_of("w1");
  EXPECT_EQ(first["href"], kOrigin + "/w?n=1");
  EXPECT_EQ(first["panel"], kPanel);
  EXPECT_EQ(first["boot"], "undefined");
  EXPECT_EQ(first["tts"], "error: Command tts_available not allowed by ACL");
  EXPECT_EQ(first["width"], 1280);
  EXPECT_EQ(first["height"], 800);

  // "private-" windows may call host commands; the size is clamped.
  json small = report_of("w4");
  EXPECT_EQ(small["panel"], kPanel);
  EXPECT_EQ(small["tts"], "false");
  // The page asked for 100 by 100. The minimum for opening a window is 480 by 360, larger than the
  // 320 by 240 that the "size" op allows.
  EXPECT_EQ(small["width"], 480);
  EXPECT_EQ(small["height"], 360);

  // So may "orvek-muldra-" windows, the label being the title's kept
  // characters ("orvek-muldra-Board2"); the prefix is matched exactly.
  json muldra = report_of("w6");
  EXPECT_EQ(muldra["panel"], kPanel);
  EXPECT_EQ(muldra["tts"], "false");
  EXPECT_TRUE(wait_for_x_window("orvek-mul dra-Board 2!")) << "the title stays as given";
  json near_miss = report_of("w7");
  EXPECT_EQ(near_miss["tts"], "error: Command tts_available not allowed by ACL");

  // The second "Tom & Jerry!" and "main" only showed existing windows: they
  // asked before "private-w" opened, and nothing ever loaded their pages.
  EXPECT_EQ(requests_for("/w", "n=2"), 0u);
  EXPECT_EQ(requests_for("/w", "n=3"), 0u);
  EXPECT_EQ(x_windows_named("Tom & Jerry!").size(), 1u);
  EXPECT_EQ(x_windows_named(kMainTitle).size(), 1u);
  EXPECT_TRUE(wait_for_x_window("private-port")) << "another port on the panel host is accepted";
}

TEST_F(WindowCommands, OpenAppWindowStartsASecondCopyOnTheAddress) {
  site_->page(kHost, "/app/ternavo",
              page(R"(
    (async function () {
      var r = {kind: 'replies'};
      r.foreign = await call('orvek_open_app_window', {url: 'https://foreign.example/'});
      r.http = await call('orvek_open_app_window', {url: 'http://)" +
                   kHost + R"(/second'});
      r.bad = await call('orvek_open_app_window', {url: '::'});
      r.started = await call('orvek_open_app_window', {url: location.origin +
        '/second?copy=2&x=a b'});
      report(r);
    })();)"));
  // The second copy's main window reports, then closes: its process ends.
  site_->page(kHost, "/second", page(R"(
    (async function () {
      await report({kind: 'second', href: location.href, panel: window.__OV_PANEL_URL,
        boot: typeof window.__OV_BOOT_LANG});
      await proceed('second-seen');
      call('orvek_window_ctl', {op: 'close'});
    })();)"));
  ProgramRun program({}, env());
  // These replies come from the first copy, and their error texts carry no command name in front,
  // unlike those of orvek_open_window.
  json r = report_of("replies");
  ASSERT_TRUE(r.is_object()) << program.log();
  EXPECT_EQ(r["foreign"], "error: foreign host refused");
  EXPECT_EQ(r["http"], "error: foreign host refused");
  EXPECT_EQ(r["bad"], "error: bad address");
  EXPECT_EQ(r["started"], "null");

  json second = report_of("second");
  ASSERT_TRUE(second.is_object());
  // The page passed "x=a b". The address reaches the new copy in its serialised form, with the
  // space as %20.
  const std::string serialised = kOrigin + "/second?copy=2&x=a%20b";
  EXPECT_EQ(second["href"], serialised);
  EXPECT_EQ(second["panel"], serialised) << "the new copy takes its argument as panel address";
  EXPECT_EQ(second["boot"], "string") << "it is a main window of its own";
  // Counted before the release below, while the second copy's page is still held and its window
  // must be open. Two windows share the title here, so wait_for_x_window, which insists on exactly
  // one, could not be used.
  EXPECT_EQ(x_windows_named(kMainTitle).size(), 2u);
  steps_.release("second-seen");

  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (x_windows_named(kMainTitle).size() != 1 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(x_windows_named(kMainTitle).size(), 1u) << "the second copy closed its window";
}

// Both windows load the same path and differ only in the query, so different replies must come
// from the window that asks and not from the page. The opening call is not awaited, and the two
// reports may arrive in either order, as each is fetched by its kind.
TEST_F(WindowCommands, GateAndReadyAnswerTheOwnPageOnly) {
  // The same panel page in the main window and in a further window.
  site_->page(kHost, "/app/ternavo", page(R"(
    (async function () {
      var further = location.search.indexOf('further') >= 0;
      if (!further) {
        call('orvek_open_window', {url: location.origin + '/app/ternavo?further=1',
          title: 'private-gate'});
      }
      report({kind: further ? 'further' : 'main', ready: await call('orvek_app_ready'),
        open: await call('orvek_gate_open'), show: await call('orvek_gate_show')});
    })();)"));
  ProgramRun program({}, env());
  json main = report_of("main");
  ASSERT_TRUE(main.is_object()) << program.log();
  EXPECT_EQ(main["ready"], "null");
  EXPECT_EQ(main["open"], "null");
  EXPECT_EQ(main["show"], "null");
  json further = report_of("further");
  ASSERT_TRUE(further.is_object()) << program.log();
  EXPECT_EQ(further["ready"], "error: ready: not the application's own page");
  EXPECT_EQ(further["open"], "error: gate: not the application's own page");
  EXPECT_EQ(further["show"], "error: gate: not the application's own page");
}

}  // namespace
}  // namespace orvek::app::e2e
