// Webviews and the application in the real engine: current address, browsing data,
// navigation results, the application's own pages, exit codes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "platform/shell/webview.h"
#include "tests/e2e/support/fake_site.h"
#include "tests/e2e/support/shell_harness.h"

namespace orvek::e2e {
namespace {

using platform::shell::App;
using platform::shell::Invocation;
using platform::shell::NativeWebview;
using platform::shell::NavigationCompleted;
using platform::shell::WebviewUrl;
using platform::shell::Window;
using platform::shell::WindowSettings;

constexpr const char* kApp = "https://app.orvek.example";

std::shared_ptr<Window> open_window(App& app, WebviewUrl url, std::string label = "main") {
  WindowSettings settings;
  settings.label = std::move(label);
  settings.url = std::move(url);
  auto window = app.create_window(settings);
  return window ? *window : nullptr;
}

// Pages report with invoke('report', {key, value}) and end the run with invoke('done').
class ShellWebview : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = FakeSite::start();
    ASSERT_TRUE(started) << started.error();
    site = std::move(*started);
  }

  platform::shell::CommandDispatcher commands() {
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
      return false;
    };
  }

  std::expected<int, std::string> run(
      platform::shell::SetupHook setup,
      std::shared_ptr<const platform::shell::AssetProvider> assets = nullptr) {
    auto authority = std::make_shared<TestAuthority>(
        std::set<std::string>{kApp, std::string(platform::shell::kAssetOrigin)});
    return run_shell(test_manifest(authority, std::move(assets)), commands(), std::move(setup));
  }

  std::unique_ptr<FakeSite> site;
  Reports reports;
  std::function<bool(Invocation&)> extra;
};

// current_url() from another thread waits for the loop; once the loop is gone it answers an
// error instead of blocking.
TEST_F(ShellWebview, CurrentUrlFromAnotherThread) {
  site->page("app.orvek.example", "/here",
             "<script>window.__OV_SHELL__.invoke('ready', {})</script>");
  std::shared_ptr<Window> window;
  std::thread asker;
  std::string seen;
  extra = [&](Invocation& call) {
    if (call.name() != "ready") return false;
    call.resolve(nullptr);
    asker = std::thread([&, webview = call.webview(), app = call.app_handle()] {
      auto url = webview->current_url();
      seen = url ? *url : "error: " + url.error();
      app->exit(0);
    });
    return true;
  };
  auto code = run([&](App& app) -> std::expected<void, std::string> {
    window = open_window(app, WebviewUrl::external(std::string(kApp) + "/here?q=1"));
    return {};
  });
  asker.join();
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(seen, std::string(kApp) + "/here?q=1");
  EXPECT_FALSE(window->webview()->current_url().has_value());
  EXPECT_FALSE(window->is_open());
}

// While a load is pending, the webview's address is still the one of the document on show: a
// page that the program sends elsewhere and that calls meanwhile is not taken for the next
// document, and the next document is known by its address as soon as it calls.
TEST_F(ShellWebview, CurrentUrlIsTheDocumentOnShowWhileALoadIsPending) {
  const std::string other = "https://other.orvek.example";
  site->page("other.orvek.example", "/start", R"(<!doctype html><script>
    const ask = () => window.__OV_SHELL__.invoke('where', {}).catch(() => {});
    window.__OV_SHELL__.invoke('go', {}).then(() => {
      ask(); setTimeout(ask, 100); setTimeout(ask, 300);
    });
  </script>)");
  site->handle("app.orvek.example", "/slow", [](const SiteRequest&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // keeps the load pending
    SiteResponse r;
    r.body =
        "<script>window.__OV_SHELL__.invoke('where', {})"
        ".then(() => window.__OV_SHELL__.invoke('done', {}))</script>";
    return r;
  });
  std::vector<std::pair<std::string, std::string>> seen;  // caller's address, webview's address
  extra = [&](Invocation& call) {
    if (call.name() == "go") {  // the program sends the window elsewhere
      call.resolve(nullptr);
      (void)call.webview()->navigate(std::string(kApp) + "/slow");
      return true;
    }
    if (call.name() != "where") return false;
    auto url = call.webview()->current_url();
    seen.emplace_back(call.origin().frame_url, url ? *url : "error: " + url.error());
    call.resolve(nullptr);
    return true;
  };
  auto authority = std::make_shared<TestAuthority>(std::set<std::string>{kApp, other});
  auto code = run_shell(test_manifest(authority), commands(), [&](App& app) {
    open_window(app, WebviewUrl::external(other + "/start"));
    return std::expected<void, std::string>{};
  });
  ASSERT_TRUE(code) << code.error();
  // WebKit now and then stops passing on the calls of a page being left once the load has
  // begun; whichever calls come in must be told their own document's address.
  bool from_landing = false;
  for (const auto& [from, current] : seen) {
    EXPECT_EQ(origin_of(current), origin_of(from)) << from << " was told " << current;
    from_landing |= origin_of(from) == kApp;
  }
  EXPECT_TRUE(from_landing);
}

// Clearing browsing data removes the cookie that the site set.
TEST_F(ShellWebview, ClearingBrowsingDataRemovesCookies) {
  site->handle("app.orvek.example", "/set", [](const SiteRequest&) {
    SiteResponse r;
    r.headers.push_back({"Set-Cookie", "session=abc; Path=/; Secure; Max-Age=3600"});
    r.body = "<script>window.__OV_SHELL__.invoke('cookie', {value: document.cookie})</script>";
    return r;
  });
  site->page("app.orvek.example", "/check",
             "<script>window.__OV_SHELL__.invoke('report', {key: 'after', value: "
             "document.cookie}).then(() => window.__OV_SHELL__.invoke('done', {}))</script>");
  std::string before;
  extra = [&](Invocation& call) {
    if (call.name() != "cookie") return false;
    before = platform::shell::arg_string(call, "value").value_or("?");
    // From a worker thread, as the program's sign-out watch does.
    std::thread([call = std::move(call)]() mutable {
      auto cleared = call.webview()->clear_browsing_data();
      auto moved = call.webview()->navigate(std::string(kApp) + "/check");
      call.resolve(cleared.has_value() && moved.has_value());
    }).detach();
    return true;
  };
  auto code = run([&](App& app) -> std::expected<void, std::string> {
    open_window(app, WebviewUrl::external(std::string(kApp) + "/set"));
    return {};
  });
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(before, "session=abc");
  EXPECT_EQ(reports.first("after"), "");
}

// With the error page off, a failed navigation reports its status (13 for a host that does
// not resolve) and the page can be replaced by a string of HTML; a navigation cancelled by
// another reports nothing but 14.
TEST_F(ShellWebview, NavigationResults) {
  std::promise<void> release_slow;
  std::shared_future<void> slow_released = release_slow.get_future().share();
  std::atomic<bool> slow_seen{false};
  site->handle("app.orvek.example", "/slow", [&](const SiteRequest&) {
    slow_seen = true;
    slow_released.wait();
    return SiteResponse{};
  });
  site->page("app.orvek.example", "/fast", "<p>fast</p>");
  std::vector<NavigationCompleted> completed;
  std::vector<std::string> after_failure;
  std::shared_ptr<Window> window;
  enum class Step { kUnknownHost, kOffline, kSlow, kFast } step = Step::kUnknownHost;

  auto code = run([&](App& app) -> std::expected<void, std::string> {
    window = open_window(app, WebviewUrl::external("https://unknown.orvek.example/"));
    return window->webview()->with_native([&](NativeWebview& native) {
      native.disable_error_page();
      native.on_navigation_completed([&](const NavigationCompleted& c) {
        completed.push_back(c);
        auto webview = window->webview();
        switch (step) {
          case Step::kUnknownHost:
            if (c.success) return;
            step = Step::kOffline;
            native.navigate_to_string("<p>offline " + std::to_string(c.status) + "</p>");
            break;
          case Step::kOffline:
            after_failure.push_back(webview->current_url().value_or("?"));
            step = Step::kSlow;
            webview->navigate(std::string(kApp) + "/slow");
            // Waits (on another thread) until the slow request is in, then replaces it.
            std::thread([&, webview] {
              while (!slow_seen) std::this_thread::yield();
              webview->navigate(std::string(kApp) + "/fast");
              release_slow.set_value();
            }).detach();
            step = Step::kFast;
            break;
          case Step::kSlow:
            break;
          case Step::kFast:
            if (c.success) window->close();
            break;
        }
      });
    });
  });
  ASSERT_TRUE(code) << code.error();
  ASSERT_GE(completed.size(), 3u);
  EXPECT_FALSE(completed[0].success);
  EXPECT_EQ(completed[0].status, platform::shell::web_error::kHostNameNotResolved);
  EXPECT_TRUE(completed[1].success);  // the page shown from a string
  EXPECT_EQ(after_failure.at(0), "about:blank");
  for (std::size_t i = 2; i < completed.size(); ++i) {
    if (!completed[i].success) {
      EXPECT_EQ(completed[i].status, platform::shell::web_error::kOperationCanceled);
    }
  }
  EXPECT_TRUE(completed.back().success);
}

// The application's own pages come from the asset provider under the own scheme, which the
// authority sees as its own origin; paths fall back as the look-up order says.
TEST_F(ShellWebview, OwnAssetScheme) {
  auto assets = std::make_shared<MemoryAssets>(std::map<std::string, std::string, std::less<>>{
      {"/index.html",
       R"(<!doctype html><title>index</title><script>
         const shell = window.__OV_SHELL__;
         const report = (key, value) => shell.invoke('report', {key: key, value: String(value)});
         (async () => {
           if (location.pathname !== '/index.html') {
             await report('fallback', location.pathname);
             return shell.invoke('done', {});
           }
           await report('origin', location.origin);
           await report('secure', window.isSecureContext);
           location.href = '/about';
         })();
       </script>)"},
      {"/about.html", R"(<body>about page<script>
         window.__OV_SHELL__.invoke('report', {key: 'about', value: document.body.firstChild.data})
           .then(() => { location.href = '/no/such/page/?x#y'; });
       </script></body>)"}});
  auto code = run(
      [&](App& app) -> std::expected<void, std::string> {
        if (!open_window(app, WebviewUrl::app("index.html"))) return std::unexpected("no window");
        return {};
      },
      assets);
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(reports.first("origin"), "orvek://localhost");
  EXPECT_EQ(reports.first("secure"), "true");
  EXPECT_EQ(reports.first("about"), "about page");
  EXPECT_EQ(reports.first("fallback"), "/no/such/page/");
}

// exit(code) from another thread closes every window and becomes start()'s answer; once the
// loop is gone, exit() says it could not be delivered.
TEST_F(ShellWebview, ExitWithACodeFromAnotherThread) {
  site->page("app.orvek.example", "/x", "<p>x</p>");
  std::shared_ptr<App> handle;
  std::vector<std::shared_ptr<Window>> windows;
  extra = nullptr;
  auto code = run([&](App& app) -> std::expected<void, std::string> {
    windows.push_back(open_window(app, WebviewUrl::external(std::string(kApp) + "/x"), "a"));
    windows.push_back(open_window(app, WebviewUrl::external(std::string(kApp) + "/x"), "b"));
    std::thread([&app] { app.exit(7); }).detach();
    return {};
  });
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, 7);
  for (const auto& w : windows) EXPECT_FALSE(w->is_open());
}

// The process-level rule: when the last window closes, start() returns 0.
TEST_F(ShellWebview, LastWindowClosingEndsTheLoop) {
  site->page("app.orvek.example", "/x", "<script>window.__OV_SHELL__.invoke('close', {})</script>");
  extra = [](Invocation& call) {
    if (call.name() != "close") return false;
    call.resolve(nullptr);
    call.window()->close();
    return true;
  };
  auto code = run([&](App& app) -> std::expected<void, std::string> {
    open_window(app, WebviewUrl::external(std::string(kApp) + "/x"));
    return {};
  });
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, 0);
}

// A failing set-up hook is start()'s error.
TEST_F(ShellWebview, SetupFailureIsAnError) {
  auto code = run([](App&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("no main window"));
  });
  ASSERT_FALSE(code);
  EXPECT_NE(code.error().find("no main window"), std::string::npos);
}

}  // namespace
}  // namespace orvek::e2e
