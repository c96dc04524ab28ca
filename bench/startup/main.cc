// Time from process start to the first script of a local page: a program on the framework
// against a bare WebKitGTK program, in the same run. Each sample starts this executable again
// as a child (`startup child ours|bare`); the parent reads the clock just before it spawns
// the child, the child when its page's first script reaches native code, and prints that
// time. Both clocks are the system's monotonic clock. Run under an X server
// (scripts/e2e-sandbox or xvfb-run). Prints JSON lines.
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/app_builder.h"
#include "platform/shell/assets.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 9;  // per side, after one warm-up run each

// The same page for both; `signal` is the only difference.
std::string page(const std::string& signal) {
  return "<!doctype html><html><head><script>" + signal +
         "</script></head><body>ready</body></html>";
}

[[noreturn]] void report_and_exit() {
  auto now = Clock::now().time_since_epoch();
  std::printf("%lld\n", static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(stdout);
  // The measurement is taken; tearing the web processes down is not part of it.
  _exit(0);
}

class OnePage : public orvek::platform::shell::AssetProvider {
 public:
  explicit OnePage(std::string html) : html_(std::move(html)) {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view) const override {
    return std::vector<std::uint8_t>(html_.begin(), html_.end());
  }
  std::vector<orvek::platform::shell::AssetEntry> list() const override { return {}; }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }

 private:
  std::string html_;
};

class AllowAll : public orvek::platform::shell::CommandAuthority {
 public:
  std::expected<void, std::string> admit(const orvek::platform::shell::CallOrigin&) const override {
    return {};
  }
};

int child_ours() {
  using namespace orvek::platform::shell;
  Manifest manifest;
  manifest.identifier = "example.orvek.bench.startup";
  manifest.authority = std::make_shared<AllowAll>();
  manifest.assets = std::make_shared<OnePage>(page("window.__OV_SHELL__.invoke('ready', {});"));
  AppBuilder builder;
  builder.dispatcher([](Invocation& call) {
    if (call.name() == "ready") report_and_exit();
    return false;
  });
  builder.setup([](App& app) -> std::expected<void, std::string> {
    WindowSettings settings;
    settings.label = "startup";
    auto w = app.create_window(settings);
    if (!w) return std::unexpected(w.error());
    return {};
  });
  auto code = builder.start(std::move(manifest));
  if (!code) std::fprintf(stderr, "ours: %s\n", code.error().c_str());
  return 1;
}

int child_bare() {
  gtk_init(nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "ready");
  g_signal_connect(content, "script-message-received::ready",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
                     report_and_exit();
                   }),
                   nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(
      view, page("window.webkit.messageHandlers.ready.postMessage(0);").c_str(), nullptr);
  gtk_main();
  return 1;
}

// One sample in milliseconds: spawn, read the child's clock reading, reap.
std::optional<double> sample(const char* self, const char* side) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(self), const_cast<char*>("child"), const_cast<char*>(side),
                  nullptr};
  auto start = Clock::now();
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string text;
  char buffer[64];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, buffer + n);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return std::nullopt;
  auto reached =
      Clock::time_point(std::chrono::nanoseconds(std::strtoll(text.c_str(), nullptr, 10)));
  return std::chrono::duration<double, std::milli>(reached - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "child") {
    return std::string(argv[2]) == "ours" ? child_ours() : child_bare();
  }
  const char* self = "/proc/self/exe";
  std::vector<double> ours, bare;
  // Alternating sides spreads the machine's own drift over both; the first of each warms the
  // file cache.
  for (int run = 0; run <= kRuns; ++run) {
    auto o = sample(self, "ours");
    auto b = sample(self, "bare");
    if (!o || !b) {
      std::fprintf(stderr, "startup: a child failed\n");
      return 1;
    }
    if (run == 0) continue;
    ours.push_back(*o);
    bare.push_back(*b);
  }
  double mo = median(ours), mb = median(bare);
  std::printf(
      "{\"name\":\"startup_to_first_script_ms\",\"ours\":%.1f,\"bare\":%.1f,\"ratio\":%.3f}\n", mo,
      mb, mo / mb);
  return 0;
}
