// Round trip of a host call through the framework against a bare WebKitGTK program with a
// script message handler with reply, in the same run. The gap between the arrivals of
// sequential calls is one round trip, timed with the native clock. Run under an X server
// (scripts/e2e-sandbox or xvfb-run). Prints JSON lines.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/shell/app_builder.h"
#include "platform/shell/assets.h"

namespace {

using Clock = std::chrono::steady_clock;
// A round of 2000 arrivals yields 1999 gaps, and one of 30 big arrivals yields 29, because the
// first arrival of each kind has no predecessor.
constexpr int kSmallCalls = 2000;
constexpr int kBigCalls = 30;

// The same page body for both; `send(payload)` is the only difference.
std::string page(const std::string& send_definition) {
  return "<!doctype html><script>" + send_definition + R"(
(async () => {
  for (let i = 0; i < )" +
         std::to_string(kSmallCalls) + R"(; i++) await send('small', {i: i});
  const big = 'x'.repeat(1024 * 1024);
  for (let i = 0; i < )" +
         std::to_string(kBigCalls) + R"(; i++) await send('big', {data: big});
  await send('end', {});
})();
</script>)";
}

// Arrival times of one round, kept apart by kind so that the step from the last small call to the
// first big one never counts as a gap. The closing 'end' call matches neither kind and is not
// recorded.
struct Samples {
  std::vector<Clock::time_point> small, big;
  void arrive(const std::string& kind) {
    // The clock is read before the comparisons and before a vector may grow, so that work does not
    // delay the reading it belongs to.
    auto now = Clock::now();
    if (kind == "small") small.push_back(now);
    if (kind == "big") big.push_back(now);
  }
  // Arrivals at 0, 100 and 250 microseconds give the gaps 100 and 150. Fewer than two arrivals
  // give an empty result. The gaps leave here sorted, so their order in time is lost.
  static std::vector<double> gaps_us(const std::vector<Clock::time_point>& t) {
    std::vector<double> out;
    for (std::size_t i = 1; i < t.size(); ++i) {
      out.push_back(std::chrono::duration<double, std::micro>(t[i] - t[i - 1]).count());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The input must be sorted in ascending order. The index is p times the size, rounded down and
  // held to the last element: 200 values at 0.99 read index 198. The empty test comes first
  // because size() - 1 would wrap around at zero.
  static double pct(const std::vector<double>& v, double p) {
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
  }
  static double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / v.size();
  }
};

// Answers every path with the same page, so it does not matter which address the window asks for
// first.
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

// Admits every call, whatever its origin; an empty return value is the success state of
// std::expected.
class AllowAll : public orvek::platform::shell::CommandAuthority {
 public:
  std::expected<void, std::string> admit(const orvek::platform::shell::CallOrigin&) const override {
    return {};
  }
};

// Runs one round on the framework. The dispatcher writes into the local samples by reference, so
// the application must have finished before this function returns; the page's 'end' call brings
// that about.
Samples run_ours() {
  using namespace orvek::platform::shell;
  Samples samples;
  Manifest manifest;
  manifest.identifier = "example.orvek.bench";
  manifest.authority = std::make_shared<AllowAll>();
  manifest.assets =
      std::make_shared<OnePage>(page("const send = (k, a) => window.__OV_SHELL__.invoke(k, a);"));
  AppBuilder builder;
  builder.dispatcher([&](Invocation& call) {
    // Recorded before the call is resolved. The page awaits each answer before it sends again, so
    // the next arrival also includes the cost of this answer.
    samples.arrive(call.name());
    if (call.name() == "big") {
      // Taking a reference avoids copying the 1 MiB string, and only its length goes back, so the
      // large payload travels in one direction, as it does on the bare side.
      call.resolve(call.body().json["data"].get_ref<const std::string&>().size());
    } else {
      call.resolve(nullptr);
    }
    if (call.name() == "end") call.app().exit(0);
    return true;
  });
  builder.setup([](App& app) -> std::expected<void, std::string> {
    WindowSettings settings;
    settings.label = "bench";
    auto w = app.create_window(settings);
    if (!w) return std::unexpected(w.error());
    return {};
  });
  auto code = builder.start(std::move(manifest));
  if (!code) std::fprintf(stderr, "ours: %s\n", code.error().c_str());
  return samples;
}

Samples run_bare() {
  Samples samples;
  gtk_init(nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The name has to match in three places: here, in the detail of the signal connected below, and
  // in the messageHandlers entry the page posts to.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench", nullptr);
  struct Ctx {
    Samples* samples;
    GtkWidget* window;
  };
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Lives on this stack frame and is handed to the handler as a raw pointer. That holds because
  // messages are handled while gtk_main runs, before the function returns.
  Ctx ctx{&samples, window};
  g_signal_connect(content, "script-message-with-reply-received::bench",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer data) -> gboolean {
                     auto* ctx = static_cast<Ctx*>(data);
                     JSCValue* kind_value = jsc_value_object_get_property(value, "k");
                     char* kind = jsc_value_to_string(kind_value);
                     ctx->samples->arrive(kind);
                     // The context is borrowed from the value and must not be released, unlike the
                     // property values and strings obtained here, which are owned and freed below.
                     JSCContext* js = jsc_value_get_context(value);
                     JSCValue* answer;
                     if (std::string(kind) == "big") {
                       JSCValue* args = jsc_value_object_get_property(value, "a");
                       JSCValue* data_value = jsc_value_object_get_property(args, "data");
                       char* text = jsc_value_to_string(data_value);
                       // The payload is plain ASCII without null characters, so strlen gives its
                       // full length, 1048576, the same answer the framework side sends.
                       answer = jsc_value_new_number(js, static_cast<double>(strlen(text)));
                       g_free(text);
                       g_object_unref(data_value);
                       g_object_unref(args);
                     } else {
                       answer = jsc_value_new_null(js);
                     }
                     webkit_script_message_reply_return_value(reply, answer);
                     g_object_unref(answer);
                     // Destroying the window emits its destroy signal, which quits the main loop
                     // and lets run_bare return. It comes after the reply so that the last call is
                     // still answered.
                     if (std::string(kind) == "end") gtk_widget_destroy(ctx->window);
                     g_free(kind);
                     g_object_unref(kind_value);
                     return TRUE;
                   }),
                   &ctx);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(
      view,
      page("const send = (k, a) => window.webkit.messageHandlers.bench.postMessage({k: k, a: a});")
          .c_str(),
      "https://bench.invalid/");
  gtk_main();
  // Gives up the reference from creating the manager; the view holds its own.
  g_object_unref(content);
  return samples;
}

// Read the ratio by kind of figure: for the times a value above 1 means the framework is slower,
// for the throughput it means it is faster.
void line(const char* name, double ours, double bare, double ratio) {
  std::printf("{\"name\":\"%s\",\"ours\":%.1f,\"bare\":%.1f,\"ratio\":%.3f}\n", name, ours, bare,
              ratio);
}

}  // namespace

// The gaps of several rounds of one side.
struct Pool {
  std::vector<double> small, big;
  // Gaps are taken within each round before pooling, so the pause between two rounds, with its
  // window start-up, never appears as a round trip.
  void add(const Samples& round) {
    for (double g : Samples::gaps_us(round.small)) small.push_back(g);
    for (double g : Samples::gaps_us(round.big)) big.push_back(g);
  }
};

constexpr int kRounds = 3;

// The sides take turns, so that a change in the load of the shared machine falls on both.
// `ipc_roundtrip ours` or `ipc_roundtrip bare` runs one side alone, for a profiler.
int main(int argc, char** argv) {
  // With no argument, or any word other than the two side names, both sides run.
  std::string only = argc > 1 ? argv[1] : "";
  Pool bare, ours;
  for (int round = 0; round < kRounds; ++round) {
    if (only != "ours") bare.add(run_bare());
    if (only != "bare") ours.add(run_ours());
  }
  // Each round adds its own sorted run, and several runs joined are not sorted as a whole, which
  // the percentiles need. The big gaps are only averaged, so their order does not matter.
  std::sort(bare.small.begin(), bare.small.end());
  std::sort(ours.small.begin(), ours.small.end());
  const auto &bs = bare.small, &os = ours.small;
  line("small_invoke_p50_us", Samples::pct(os, 0.5), Samples::pct(bs, 0.5),
       Samples::pct(os, 0.5) / Samples::pct(bs, 0.5));
  line("small_invoke_p99_us", Samples::pct(os, 0.99), Samples::pct(bs, 0.99),
       Samples::pct(os, 0.99) / Samples::pct(bs, 0.99));
  // Throughput in MiB/s: one MiB per round trip.
  double ot = 1e6 / Samples::mean(ours.big), bt = 1e6 / Samples::mean(bare.big);
  // A mean gap of 4000 microseconds gives 1e6 / 4000 = 250 MiB/s.
  line("string_1mib_throughput_mib_per_s", ot, bt, ot / bt);
  return 0;
}
