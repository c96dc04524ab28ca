// The offline page in the real webview: shown for a failed navigation with
// its error code, read back from the document, retrying the panel address,
// and not shown for a navigation that another one cancelled.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "platform/shell/webview.h"
#include "platform/url/url.h"
#include "src/offline_page.h"
#include "tests/e2e/support/fake_site.h"
#include "tests/e2e/support/shell_harness.h"

namespace orvek::app::e2e {
namespace {

namespace shell = platform::shell;
using nlohmann::json;
using orvek::e2e::FakeSite;
using orvek::e2e::SiteRequest;
using orvek::e2e::SiteResponse;

const std::string kApp = "https://app.orvek.example";

// Reads the shown document's parts with a script in the page's own world.
void read_document(WebKitWebView* view, std::function<void(std::string)> done) {
  // One JSON string carries all the parts, so a single evaluation reads them from the same
  // document. U is a variable of the offline page's own script and holds the retry address.
  static const char kRead[] =
      "JSON.stringify({title: document.title, h1: document.querySelector('h1').textContent,"
      " small: document.querySelector('small').textContent,"
      " lang: document.documentElement.lang, dir: document.documentElement.dir,"
      " fa: document.querySelector('p').textContent,"
      " en: document.querySelector('p.en').textContent,"
      " button: document.getElementById('r').textContent, u: U, href: location.href})";
  // The C callback receives only a pointer, so the function is moved to the heap. The callback
  // takes ownership back with a unique_ptr, which frees it on the error path as well.
  auto* held = new std::function<void(std::string)>(std::move(done));
  webkit_web_view_evaluate_javascript(
      view, kRead, -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(std::string)>> done(
            static_cast<std::function<void(std::string)>*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        // An error is handed on as if it were the reading. It is not valid JSON, so the test's
        // parse rejects it and prints the text.
        if (!value) {
          (*done)(std::string("error: ") + (error ? error->message : "?"));
          if (error) g_error_free(error);
          return;
        }
        char* text = jsc_value_to_string(value);
        (*done)(text ? text : "");
        // Both the string and the value belong to this callback; they can go now because done
        // received a std::string of its own.
        g_free(text);
        g_object_unref(value);
      },
      held);
}

TEST(OfflinePageE2e, ShownForAFailureRetriesThePanelAndIgnoresCancelledNavigations) {
  if (!orvek::e2e::in_sandbox()) GTEST_SKIP() << "runs inside scripts/e2e-sandbox only";
  auto started = FakeSite::start();
  ASSERT_TRUE(started) << started.error();
  std::unique_ptr<FakeSite> site = std::move(*started);

  // The title carries markup characters and both kinds of quotes, and the address below a closing
  // script tag. Either would break the page if written into it raw, so reading them back unchanged
  // tests the escaping.
  const std::string title = "Ternavo <&> \"q\" 'x'";
  const std::string panel = kApp + "/panel?standalone=1&sv=1.0.0.13&x=</script>";
  const std::string report =
      "<script>window.__OV_SHELL__.invoke('report', {key: location.pathname, value: "
      "location.href});</script>";
  // The panel page reports itself first and then heads for /slow, whose answer is held back so
  // that the navigation is still pending when /fast replaces it.
  site->page("app.orvek.example", "/panel", report + "<script>location.href='/slow';</script>");
  site->page("app.orvek.example", "/fast", report);
  std::promise<void> release_slow;
  std::shared_future<void> slow_released = release_slow.get_future().share();
  std::atomic<bool> slow_seen{false};
  site->handle("app.orvek.example", "/slow", [&](const SiteRequest&) {
    // Must be set before the wait: the replacer thread spins on this flag and releases the answer
    // only afterwards, so with the order reversed each side would wait for the other.
    slow_seen = true;
    slow_released.wait();
    return SiteResponse{200, "text/html", report, {}};
  });

  std::vector<shell::NavigationCompleted> completed;
  std::vector<std::string> offline_reads;
  std::vector<std::string> reported;
  std::shared_ptr<shell::Window> window;
  std::thread replacer;

  shell::CommandDispatcher commands = [&](shell::Invocation& call) {
    if (call.name() != "report") return false;
    std::string key = shell::arg_string(call, "key").value_or("?");
    reported.push_back(key + " " + shell::arg_string(call, "value").value_or("?"));
    call.resolve(nullptr);
    if (key == "/panel") {
      // The panel page heads for /slow; once that request is in, another
      // navigation replaces it, which cancels it.
      replacer = std::thread([&, webview = call.webview()] {
        while (!slow_seen) std::this_thread::yield();
        (void)webview->navigate(kApp + "/fast");
        // Released only after the other navigation has been asked for. An earlier answer could let
        // /slow finish loading, and no navigation would end cancelled.
        release_slow.set_value();
      });
    }
    // /fast is the last stop, so its report ends the run with code 0, which the test later tells
    // apart from the time limit.
    if (key == "/fast") call.app().exit(0);
    return true;
  };
  auto authority = std::make_shared<orvek::e2e::TestAuthority>(std::set<std::string>{kApp});
  auto code = orvek::e2e::run_shell(
      orvek::e2e::test_manifest(authority), commands,
      [&](shell::App& app) -> std::expected<void, std::string> {
        shell::WindowSettings settings;
        settings.label = "main";
        // This host does not resolve, so the very first navigation fails and brings up the offline
        // page, whose retry then leads to the panel.
        settings.url = shell::WebviewUrl::external("https://unknown.orvek.example/");
        auto made = app.create_window(settings);
        if (!made) return std::unexpected(made.error());
        window = *made;
        return window->webview()->with_native([&](shell::NativeWebview& native) {
          install_offline_page(native, title, panel);
          // Runs after the offline page's own handler.
          native.on_navigation_completed([&, view = static_cast<WebKitWebView*>(native.raw())](
                                             const shell::NavigationCompleted& c) {
            completed.push_back(c);
            const char* uri = webkit_web_view_get_uri(view);
            // The offline page is shown under about:blank, so a successful completion at that
            // address marks one showing. A second showing would add a second reading and fail the
            // count below.
            if (c.success && uri && std::string(uri) == "about:blank") {
              read_document(view, [&](std::string text) { offline_reads.push_back(text); });
            }
          });
        });
      },
      std::chrono::seconds(60));
  // The thread uses locals of this test, and destroying a joinable std::thread terminates the
  // program, so it is joined before an ASSERT can return.
  if (replacer.joinable()) replacer.join();
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, 0) << "the run ended by its time limit";

  ASSERT_FALSE(completed.empty());
  // Completions are stored in order of arrival, so the first entry is the navigation to the
  // unresolvable host.
  EXPECT_FALSE(completed[0].success);
  EXPECT_EQ(completed[0].status, shell::web_error::kHostNameNotResolved);

  ASSERT_EQ(offline_reads.size(), 1u) << "one offline page, none for the cancelled navigation";
  // With exceptions off, text that is not JSON yields a discarded value, which the is_object check
  // turns into a failure showing that text.
  json page = json::parse(offline_reads[0], nullptr, false);
  ASSERT_TRUE(page.is_object()) << offline_reads[0];
  EXPECT_EQ(page["title"], title);
  EXPECT_EQ(page["h1"], title);
  EXPECT_EQ(page["small"], "کدِ خطا · error 13");
  EXPECT_EQ(page["lang"], "fa");
  EXPECT_EQ(page["dir"], "rtl");
  EXPECT_NE(page["fa"].get<std::string>().find("هر ده ثانیه"), std::string::npos);
  EXPECT_NE(page["en"].get<std::string>().find("we retry every 10 seconds"), std::string::npos);
  EXPECT_EQ(page["button"], "دوباره بکوش · Retry");
  EXPECT_EQ(page["u"], panel) << "the retry address reads back exactly";

  // The retry loaded the panel address (its query as the URL parser writes it).
  auto parsed = platform::url::Url::parse(panel);
  ASSERT_TRUE(parsed);
  ASSERT_GE(reported.size(), 2u);
  // location.href gives the serialised address, in which the angle brackets of the query are
  // percent-encoded, so the raw panel string would not match here.
  EXPECT_EQ(reported[0], "/panel " + parsed->href());
  EXPECT_EQ(reported.back(), "/fast " + kApp + "/fast");
  bool cancelled = false;
  // The cancelled navigation may stand anywhere in the list, so every entry is looked at instead
  // of a fixed index.
  for (const auto& c : completed)
    cancelled |= !c.success && c.status == shell::web_error::kOperationCanceled;
  EXPECT_TRUE(cancelled) << "the replaced navigation ended cancelled";
}

}  // namespace
}  // namespace orvek::app::e2e
