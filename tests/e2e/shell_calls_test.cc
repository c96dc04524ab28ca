// The call path of the real webview: values, errors, refusals, frames and navigations.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "platform/shell/webview.h"
#include "tests/e2e/support/fake_site.h"
#include "tests/e2e/support/shell_harness.h"

namespace orvek::e2e {
namespace {

using platform::shell::App;
using platform::shell::Invocation;
using platform::shell::WebviewUrl;
using platform::shell::WindowSettings;

constexpr const char* kApp = "https://app.orvek.example";
constexpr const char* kForeign = "https://foreign.example";

// A page whose script runs `body` (an async function body) and reports each step through the
// test command "report"; "done" ends the run.
std::string page(const std::string& body, const std::string& extra_html = "") {
  return "<!doctype html><html><body>" + extra_html + R"(<script>
const shell = window.__OV_SHELL__;
const report = (key, value) => shell.invoke('report', {key: key, value: String(value)});
const settle = (p) => p.then((v) => 'ok:' + JSON.stringify(v), (e) => 'err:' + e);
(async () => {
)" + body + R"(
})().catch((e) => report('exception', e)).finally(() => shell.invoke('done', {}));
</script></body></html>)";
}

// The commands every test has: report, done, echo, fail.
struct Harness {
  Reports reports;
  std::function<bool(Invocation&)> extra;

  platform::shell::CommandDispatcher dispatcher() {
    return [this](Invocation& call) {
      if (extra && extra(call)) return true;
      if (call.name() == "report") {
        reports.add(platform::shell::arg_string(call, "key").value_or("?"),
                    platform::shell::arg_string(call, "value").value_or("?"));
        call.resolve(nullptr);
        return true;
      }
      if (call.name() == "done") {
        call.resolve(nullptr);
        call.app().exit(0);
        return true;
      }
      if (call.name() == "echo") {
        call.resolve(call.body().json);
        return true;
      }
      if (call.name() == "fail") {
        call.reject("it failed: " + platform::shell::arg_string(call, "why").value_or(""));
        return true;
      }
      return false;
    };
  }
};

class ShellCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = FakeSite::start();
    ASSERT_TRUE(started) << started.error();
    site = std::move(*started);
  }

  std::expected<int, std::string> run(platform::shell::SetupHook setup,
                                      std::set<std::string> origins = {kApp},
                                      std::set<std::string> labels = {"main"}) {
    return run_shell(test_manifest(std::make_shared<TestAuthority>(origins, labels)),
                     harness.dispatcher(), std::move(setup));
  }

  static platform::shell::SetupHook open(std::string url, std::string label = "main",
                                         std::string init = "") {
    return [url, label, init](App& app) -> std::expected<void, std::string> {
      WindowSettings settings;
      settings.label = label;
      settings.url = WebviewUrl::external(url);
      settings.init_script = init;
      auto window = app.create_window(settings);
      if (!window) return std::unexpected(window.error());
      return {};
    };
  }

  std::unique_ptr<FakeSite> site;
  Harness harness;
};

TEST_F(ShellCalls, PageGetsValuesErrorsAndTheNotFoundText) {
  site->page("app.orvek.example", "/calls", page(R"(
    await report('echo', await settle(shell.invoke('echo', {n: 7, s: 'x'})));
    await report('fail', await settle(shell.invoke('fail', {why: 'because'})));
    await report('unknown', await settle(shell.invoke('no_such_command', {})));
    await report('undefined args', await settle(shell.invoke('echo')));
  )"));
  auto code = run(open(std::string(kApp) + "/calls"));
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(harness.reports.first("echo"), R"(ok:{"n":7,"s":"x"})");
  EXPECT_EQ(harness.reports.first("fail"), "err:it failed: because");
  EXPECT_EQ(harness.reports.first("unknown"), "err:Command no_such_command not found");
  EXPECT_EQ(harness.reports.first("undefined args"), "ok:{}");
  EXPECT_EQ(harness.reports.first("exception"), "<none>");
}

// Short arguments travel inside the call message, long ones beside it: both arrive whole,
// JSON text and raw bodies alike.
TEST_F(ShellCalls, ShortAndLongArgumentsArriveWhole) {
  harness.extra = [](Invocation& call) {
    if (call.name() != "bytes") return false;
    std::uint64_t sum = 0;
    for (std::uint8_t b : call.body().raw.value_or(std::vector<std::uint8_t>{})) sum += b;
    call.resolve({{"raw", call.body().is_raw()},
                  {"size", call.body().raw ? call.body().raw->size() : 0},
                  {"sum", sum}});
    return true;
  };
  site->page("app.orvek.example", "/long", page(R"(
    const text = (n) => 'e\u00e9\u20ac\ud83d\ude00"\\\n'.repeat(n);
    for (const [label, n] of [['short text', 10], ['long text', 20000]]) {
      const back = await shell.invoke('echo', {s: text(n), n: -n});
      await report(label, back.s === text(n) && back.n === -n);
    }
    const bytes = (n) => Uint8Array.from({length: n}, (_, i) => i % 251);
    await report('short raw', await settle(shell.invoke('bytes', bytes(1000).buffer)));
    await report('long raw', await settle(shell.invoke('bytes', bytes(300000))));
    await report('empty raw', await settle(shell.invoke('bytes', new Uint8Array(0))));
  )"));
  auto code = run(open(std::string(kApp) + "/long"));
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(harness.reports.first("short text"), "true");
  EXPECT_EQ(harness.reports.first("long text"), "true");
  auto sum = [](std::uint64_t n) {
    std::uint64_t s = 0;
    for (std::uint64_t i = 0; i < n; ++i) s += i % 251;
    return std::to_string(s);
  };
  EXPECT_EQ(harness.reports.first("short raw"),
            R"(ok:{"raw":true,"size":1000,"sum":)" + sum(1000) + "}");
  EXPECT_EQ(harness.reports.first("long raw"),
            R"(ok:{"raw":true,"size":300000,"sum":)" + sum(300000) + "}");
  EXPECT_EQ(harness.reports.first("empty raw"), R"(ok:{"raw":true,"size":0,"sum":0})");
  EXPECT_EQ(harness.reports.first("exception"), "<none>");
}

// Text that is not well-formed UTF-16 neither runs another command nor leaves the page
// waiting: a lone surrogate in a name is U+FFFD, and arguments that cannot be read are refused.
TEST_F(ShellCalls, IllFormedTextIsNeitherMisreadNorLeftPending) {
  site->page("app.orvek.example", "/ill-formed", page(R"(
    await report('name', await settle(shell.invoke('echo\ud800', {})));
    const stringify = JSON.stringify;
    JSON.stringify = () => '{"s":"\ud800"}';
    const args = settle(shell.invoke('echo', {}));
    JSON.stringify = stringify;
    await report('args', await args);
  )"));
  auto code = run(open(std::string(kApp) + "/ill-formed"));
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(harness.reports.first("name"), "err:Command echo\xEF\xBF\xBD not found");
  EXPECT_EQ(harness.reports.first("args"),
            "err:invalid args for command `echo`: the arguments are not valid JSON");
}

// The init script runs before the page's first script, and in the main frame only; the
// framework's interface is in every frame.
TEST_F(ShellCalls, InitScriptRunsFirstAndInTheMainFrameOnly) {
  site->page("app.orvek.example", "/frame", R"(<!doctype html><script>
    window.__OV_SHELL__.invoke('report', {key: 'frame init', value: String(window.__initRan)})
      .then(() => parent.postMessage('reported', '*'));
  </script>)");
  site->page("app.orvek.example", "/init", page(R"(
    await report('seen first', window.__pageSaw);
    await framesReported;
  )", R"(<script>
    window.__pageSaw = window.__initRan;
    var framesReported = new Promise((r) => window.addEventListener('message', r));
  </script><iframe src='/frame'></iframe>)"));
  auto code = run(open(std::string(kApp) + "/init", "main", "window.__initRan = 'yes';"));
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(harness.reports.first("seen first"), "yes");
  EXPECT_EQ(harness.reports.first("frame init"), "undefined");
}

// The authority judges the window label and the document's own origin: a window it does not
// admit, and a foreign frame inside an admitted page, are refused; a same-origin frame is
// judged by its own (admitted) origin.
TEST_F(ShellCalls, RefusesUnadmittedWindowsAndForeignFrames) {
  std::vector<platform::shell::CallOrigin> origins;
  harness.extra = [&](Invocation& call) {
    if (call.name() == "echo") origins.push_back(call.origin());
    return false;
  };
  const std::string frame_script = R"(<!doctype html><script>
    window.__OV_SHELL__.invoke('echo', {}).then(() => 'ok', (e) => 'err:' + e).then((r) =>
      parent.postMessage({from: location.origin, r: r}, '*'));
  </script>)";
  site->page("foreign.example", "/frame", frame_script);
  site->page("app.orvek.example", "/frame", frame_script);
  site->page("app.orvek.example", "/frames", page(R"(
    const results = {};
    await new Promise((resolve) => {
      window.addEventListener('message', (e) => {
        results[e.data.from] = e.data.r;
        if (Object.keys(results).length === 2) resolve();
      });
    });
    await report('foreign frame', results['https://foreign.example']);
    await report('own frame', results['https://app.orvek.example']);
  )", "<iframe src='https://foreign.example/frame'></iframe><iframe src='/frame'></iframe>"));
  site->page("app.orvek.example", "/other-window", R"(<!doctype html><script>
    window.__OV_SHELL__.invoke('echo', {}).then(() => 'ok', (e) => 'err:' + e).then((r) =>
      window.__OV_SHELL__.invoke('report', {key: 'other window', value: r}).catch(() => {}));
  </script>)");

  auto code = run([](App& app) -> std::expected<void, std::string> {
    WindowSettings other;
    other.label = "orvek-game";
    other.url = WebviewUrl::external(std::string(kApp) + "/other-window");
    if (auto w = app.create_window(other); !w) return std::unexpected(w.error());
    return open(std::string(kApp) + "/frames")(app);
  });
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(harness.reports.first("foreign frame"), "err:Command echo not allowed by ACL");
  EXPECT_EQ(harness.reports.first("own frame"), "ok");
  bool saw_subframe = false;
  for (const auto& o : origins) {
    if (o.frame_url == std::string(kApp) + "/frame") {
      saw_subframe = true;
      EXPECT_FALSE(o.is_main_frame);
      EXPECT_EQ(o.window_label, "main");
    }
  }
  EXPECT_TRUE(saw_subframe);
  // The report itself is refused in that window, so nothing arrives from it.
  EXPECT_EQ(harness.reports.first("other window"), "<none>");
}

// A foreign page that starts a navigation to a trusted host and calls at once is judged by
// its own origin, not by the address the webview is about to show.
TEST_F(ShellCalls, CallDuringNavigationIsJudgedByTheSendingDocument) {
  struct Recording : TestAuthority {
    using TestAuthority::TestAuthority;
    mutable std::vector<std::string> judged;
    std::expected<void, std::string> admit(
        const platform::shell::CallOrigin& origin) const override {
      judged.push_back(origin.frame_url);
      return TestAuthority::admit(origin);
    }
  };
  auto authority = std::make_shared<Recording>(std::set<std::string>{kApp});
  std::vector<std::string> admitted_from;
  harness.extra = [&](Invocation& call) {
    if (call.name() == "probe") {
      admitted_from.push_back(call.origin().frame_url);
      call.resolve(nullptr);
      return true;
    }
    return false;
  };
  site->page("foreign.example", "/start", R"(<!doctype html><script>
    location.href = 'https://app.orvek.example/landing';
    for (let i = 0; i < 20; i++) window.__OV_SHELL__.invoke('probe', {}).catch(() => {});
  </script>)");
  site->page("app.orvek.example", "/landing", page(R"(
    await report('landing', await settle(shell.invoke('probe', {})));
  )"));
  auto code = run_shell(test_manifest(authority), harness.dispatcher(),
                        open(std::string(kForeign) + "/start"));
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(harness.reports.first("landing"), "ok:null");
  for (const auto& url : admitted_from) EXPECT_EQ(origin_of(url), kApp) << url;
  // The probes sent while leaving were judged as the foreign page's.
  auto foreign = std::ranges::count_if(authority->judged, [](const std::string& url) {
    return origin_of(url) == kForeign;
  });
  EXPECT_GT(foreign, 0);
}

// The text of a percent-encoded query.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A call is judged by the document that made it, even when the frame it came from has since
// moved on: a foreign page keeps its own frame's call function, sends that frame to a trusted
// host and calls through the kept function once the trusted document is in place. The call must
// not pass as the trusted host's. The foreign page reports by loading an address of the fake
// site.
TEST_F(ShellCalls, KeptCallFunctionOfALeftDocumentIsNotTakenForTheNewOne) {
  std::vector<std::string> admitted_from;
  harness.extra = [&](Invocation& call) {
    if (call.name() == "probe") {
      admitted_from.push_back(call.origin().frame_url);
      call.resolve(nullptr);
      return true;
    }
    return false;
  };
  site->page("foreign.example", "/inner", "<!doctype html><p>inner</p>");
  site->page("app.orvek.example", "/inner", "<!doctype html><p>trusted inner</p>");
  site->page("foreign.example", "/holder", R"(<!doctype html>
    <iframe id='f' src='/inner'></iframe>
    <script>
    const frame = document.getElementById('f');
    const loaded = () => new Promise((r) => frame.addEventListener('load', r, {once: true}));
    const settle = (p) => p.then((v) => 'ok:' + JSON.stringify(v), (e) => 'err:' + e);
    (async () => {
      await loaded();
      const kept = frame.contentWindow.__OV_SHELL__.invoke;
      const own = await settle(kept('probe', {}));
      frame.src = 'https://app.orvek.example/inner';
      await loaded();
      const after = await settle(kept('probe', {}));
      location.href = '/result?' + encodeURIComponent(JSON.stringify([own, after]));
    })();
    </script>)");
  std::vector<std::string> results;
  App* running = nullptr;
  site->handle("foreign.example", "/result", [&](const SiteRequest& request) {
    auto parsed = nlohmann::json::parse(percent_decoded(request.query), nullptr, false);
    if (parsed.is_array())
      for (const auto& r : parsed) results.push_back(r.is_string() ? r.get<std::string>() : "?");
    running->exit(0);
    return SiteResponse{};
  });
  auto code = run([&](App& app) -> std::expected<void, std::string> {
    running = &app;
    return open(std::string(kForeign) + "/holder")(app);
  });
  ASSERT_TRUE(code) << code.error();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], "err:Command probe not allowed by ACL");
  EXPECT_TRUE(results[1].starts_with("err:")) << results[1];
  EXPECT_TRUE(admitted_from.empty()) << admitted_from.front();
}

// Calls a foreign page makes while it is being left for a trusted host (its unload handlers run
// when the webview already shows the next address) must not pass as the trusted host's; the
// trusted page, which moves its own address within its origin, keeps calling.
TEST_F(ShellCalls, CallsFromAPageBeingLeftAreNotTakenForTheNextOne) {
  std::vector<std::string> admitted_from;
  harness.extra = [&](Invocation& call) {
    if (call.name() == "probe") {
      admitted_from.push_back(call.origin().frame_url);
      call.resolve(nullptr);
      return true;
    }
    return false;
  };
  site->page("foreign.example", "/leave", R"(<!doctype html><script>
    const probe = () => {
      for (let i = 0; i < 10; i++) window.__OV_SHELL__.invoke('probe', {}).catch(() => {});
    };
    window.addEventListener('beforeunload', probe);
    window.addEventListener('pagehide', probe);
    window.addEventListener('unload', probe);
    document.addEventListener('visibilitychange', probe);
    setTimeout(() => { location.href = 'https://app.orvek.example/landing'; }, 0);
  </script>)");
  site->page("app.orvek.example", "/landing", page(R"(
    await new Promise((r) => setTimeout(r, 300));
    history.pushState({}, '', '/landing/moved');
    await report('landed', location.pathname);
  )"));
  auto code = run(open(std::string(kForeign) + "/leave"));
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(harness.reports.first("landed"), "/landing/moved");
  EXPECT_TRUE(admitted_from.empty()) << admitted_from.front();
}

// Events reach the page's listen() handlers, and the program's own listeners; after
// unlisten the page gets no more.
TEST_F(ShellCalls, EventsReachListenersUntilUnlisten) {
  std::vector<nlohmann::json> in_program;
  harness.extra = [&](Invocation& call) {
    if (call.name() == "fire") {
      auto n = platform::shell::arg_number(call, "n");
      call.app().emit("test://tick", {{"n", n.value_or(-1)}});
      call.resolve(nullptr);
      return true;
    }
    return false;
  };
  site->page("app.orvek.example", "/events", page(R"(
    const seen = [];
    const unlisten = await shell.listen('test://tick', (e) => seen.push(e.event + '=' + e.payload.n));
    await shell.invoke('fire', {n: 1});
    await shell.invoke('fire', {n: 2});
    await new Promise((r) => setTimeout(r, 50));
    unlisten();
    await shell.invoke('fire', {n: 3});
    await new Promise((r) => setTimeout(r, 50));
    await report('seen', seen.join(','));
  )"));
  auto code = run([&](App& app) -> std::expected<void, std::string> {
    app.listen("test://tick", [&](std::string_view, const nlohmann::json& payload) {
      in_program.push_back(payload);
    });
    return open(std::string(kApp) + "/events")(app);
  });
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(harness.reports.first("seen"), "test://tick=1,test://tick=2");
  ASSERT_EQ(in_program.size(), 3u);
  EXPECT_EQ(in_program[2]["n"], 3);
}

// A page the authority refuses cannot listen either. It cannot report through a command, so
// it reports by loading an address of the fake site, whose handler ends the run.
TEST_F(ShellCalls, RefusedPageCannotListen) {
  site->page("app.orvek.example", "/listen", R"(<!doctype html><script>
    window.__OV_SHELL__.listen('test://tick', () => {}).then(() => 'ok', (e) => 'err:' + e)
      .then((r) => { location.href = '/result?' + encodeURIComponent(r); });
  </script>)");
  std::string result;
  App* running = nullptr;
  site->handle("app.orvek.example", "/result", [&](const SiteRequest& request) {
    result = request.query;
    running->exit(0);
    return SiteResponse{};
  });
  auto code = run([&](App& app) -> std::expected<void, std::string> {
    running = &app;
    return open(std::string(kApp) + "/listen", "orvek-game")(app);
  });
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(result, "err%3ACommand%20event%7Clisten%20not%20allowed%20by%20ACL");
}

}  // namespace
}  // namespace orvek::e2e
