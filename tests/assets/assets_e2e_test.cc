// The embedded frontend in real windows: pages of the application's own origin show the stub
// page, unchanged and without a content security policy, and every window carries the default
// window icon.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "manifest/assets.h"
#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "platform/shell/invocation.h"
#include "platform/shell/webview.h"
#include "tests/e2e/support/shell_harness.h"

namespace orvek::e2e {
namespace {

using platform::shell::App;
using platform::shell::Invocation;
using platform::shell::WebviewUrl;
using platform::shell::WindowSettings;

// Describes the document once it is parsed. Runs as the window's init script, so the page
// itself needs no script.
constexpr const char* kDescribe = R"JS(
document.addEventListener('DOMContentLoaded', () => {
  const nodes = Array.from(document.childNodes).map((n) => n.nodeType);
  let evalWorks = false;
  try { evalWorks = eval('1 + 1') === 2; } catch (e) {}
  window.__OV_SHELL__.invoke('report', {value: JSON.stringify({
    href: location.href,
    nodes: nodes,
    doctype: document.doctype ? document.doctype.name : null,
    title: document.title,
    head: document.head.innerHTML,
    // The line feed after the document lands in the body as text.
    body: document.body.innerHTML.trim(),
    elements: document.body.children.length,
    scripts: document.scripts.length,
    evalWorks: evalWorks,
  })});
});
)JS";

struct Seen {
  std::mutex mutex;
  std::map<std::string, nlohmann::json> pages;  // by window label
  std::map<std::string, std::string> icons;     // "16x16 same" or what differed
};

std::string describe_icon(GtkWindow* window) {
  GdkPixbuf* icon = gtk_window_get_icon(window);
  if (!icon) return "no icon";
  const int width = gdk_pixbuf_get_width(icon), height = gdk_pixbuf_get_height(icon);
  std::string out = std::to_string(width) + "x" + std::to_string(height);
  if (gdk_pixbuf_get_n_channels(icon) != 4 || !gdk_pixbuf_get_has_alpha(icon)) {
    return out + " without alpha";
  }
  platform::shell::Icon expected = manifest::default_window_icon();
  if (static_cast<std::uint32_t>(width) != expected.width ||
      static_cast<std::uint32_t>(height) != expected.height) {
    return out;
  }
  const guchar* pixels = gdk_pixbuf_read_pixels(icon);
  const int stride = gdk_pixbuf_get_rowstride(icon);
  for (int y = 0; y < height; ++y) {
    if (!std::equal(pixels + y * stride, pixels + y * stride + width * 4,
                    expected.rgba.data() + y * width * 4)) {
      return out + " other pixels in row " + std::to_string(y);
    }
  }
  return out + " same";
}

TEST(EmbeddedAssets, OwnOriginPagesShowTheStubPageInWindowsWithTheDefaultIcon) {
  Seen seen;
  const std::map<std::string, std::string> windows = {
      {"main", "index.html"},
      {"second", "no/such/page?x=1#f"},
  };
  auto dispatcher = [&](Invocation& call) {
    if (call.name() != "report") return false;
    const std::string label = call.window()->label();
    {
      std::lock_guard lock(seen.mutex);
      seen.pages[label] = nlohmann::json::parse(
          platform::shell::arg_string(call, "value").value_or("null"), nullptr, false);
    }
    auto queued =
        call.webview()->with_native([&seen, label, app = call.app_handle()](auto& native) {
          auto* view = static_cast<WebKitWebView*>(native.raw());
          GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
          std::lock_guard lock(seen.mutex);
          seen.icons[label] = GTK_IS_WINDOW(top) ? describe_icon(GTK_WINDOW(top)) : "no window";
          if (seen.icons.size() == 2) app->exit(0);
        });
    if (!queued) call.reject(queued.error());
    call.resolve(nullptr);
    return true;
  };
  platform::shell::Manifest manifest =
      test_manifest(std::make_shared<TestAuthority>(
                        std::set<std::string>{std::string(platform::shell::kAssetOrigin)}),
                    manifest::embedded_assets());
  manifest.default_icon = manifest::default_window_icon();

  auto code =
      run_shell(std::move(manifest), dispatcher, [&](App& app) -> std::expected<void, std::string> {
        for (const auto& [label, path] : windows) {
          WindowSettings settings;
          settings.label = label;
          settings.url = WebviewUrl::app(path);
          settings.init_script = kDescribe;
          if (auto window = app.create_window(settings); !window) {
            return std::unexpected(window.error());
          }
        }
        return {};
      });
  ASSERT_TRUE(code) << code.error();
  ASSERT_EQ(*code, 0) << "the windows did not both report";

  for (const auto& [label, path] : windows) {
    SCOPED_TRACE(label);
    const nlohmann::json& page = seen.pages[label];
    ASSERT_TRUE(page.is_object()) << page.dump();
    EXPECT_TRUE(page["href"].get<std::string>().starts_with(
        std::string(platform::shell::kAssetOrigin) + "/"))
        << page["href"];
    // Doctype, the developer comment, the document element.
    EXPECT_EQ(page["nodes"], nlohmann::json::array({10, 8, 1}));
    EXPECT_EQ(page["doctype"], "html");
    EXPECT_EQ(page["title"], "");
    EXPECT_EQ(page["head"], "");
    EXPECT_EQ(page["body"], "");
    EXPECT_EQ(page["elements"], 0);
    EXPECT_EQ(page["scripts"], 0);
    // No policy of the framework's making stops script evaluation.
    EXPECT_EQ(page["evalWorks"], true);
    EXPECT_EQ(seen.icons[label], "16x16 same");
  }
}

}  // namespace
}  // namespace orvek::e2e
