// The call path of the real webview: values, errors, refusals, frames and navigations.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

}  // namespace
}  // namespace orvek::e2e
