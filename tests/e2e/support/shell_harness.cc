#include "tests/e2e/support/shell_harness.h"

#include <glib.h>

namespace orvek::e2e {

using platform::shell::App;

std::string origin_of(std::string_view url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return "";
  auto host_end = url.find_first_of("/?#", scheme_end + 3);
  return std::string(url.substr(0, host_end));
}

std::expected<void, std::string> TestAuthority::admit(
    const platform::shell::CallOrigin& origin) const {
  bool label_ok = labels_.empty() || labels_.contains(origin.window_label);
  // A frame address without "://" has the origin "", which is refused unless the set lists an
  // empty string.
  if (label_ok && origins_.contains(origin_of(origin.frame_url))) return {};
  return std::unexpected(platform::shell::not_allowed_text(origin.command));
}

std::optional<std::vector<std::uint8_t>> MemoryAssets::get(std::string_view key) const {
  auto it = files_.find(key);
  if (it == files_.end()) return std::nullopt;
  return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
}

std::vector<platform::shell::AssetEntry> MemoryAssets::list() const {
  std::vector<platform::shell::AssetEntry> out;
  for (const auto& [key, body] : files_) {
    out.push_back({key, {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}});
  }
  return out;
}

platform::shell::Manifest test_manifest(
    std::shared_ptr<const platform::shell::CommandAuthority> authority,
    std::shared_ptr<const platform::shell::AssetProvider> assets) {
  platform::shell::Manifest m;
  m.product_name = "shell-e2e";
  m.version = "1.0.0";
  m.identifier = "example.orvek.shell.e2e";
  m.authority = std::move(authority);
  m.assets = std::move(assets);
  return m;
}

std::expected<int, std::string> run_shell(platform::shell::Manifest manifest,
                                          platform::shell::CommandDispatcher commands,
                                          platform::shell::SetupHook setup,
                                          std::chrono::milliseconds limit) {
  // The time limit is a source of the event loop itself, removed once the run is over, so it
  // never outlives the application it would stop.
  struct Limit {
    App* app = nullptr;
    // Zero means that no timer is pending.
    guint source = 0;
  } stop;
  platform::shell::AppBuilder builder;
  builder.dispatcher(std::move(commands));
  builder.setup([&](App& app) -> std::expected<void, std::string> {
    // The timer is armed before the caller's hook runs. If that hook fails, the timer is still
    // pending and is removed after start() returns.
    stop.app = &app;
    stop.source = g_timeout_add(
        static_cast<guint>(limit.count()),
        [](gpointer data) -> gboolean {
          auto* s = static_cast<Limit*>(data);
          // GLib destroys the source when this callback returns, so its id is cleared to keep the
          // later g_source_remove() from being called on an id that is gone.
          s->source = 0;
          s->app->exit(kTimedOut);
          return G_SOURCE_REMOVE;
        },
        &stop);
    return setup ? setup(app) : std::expected<void, std::string>{};
  });
  auto result = builder.start(std::move(manifest));
  if (stop.source != 0) g_source_remove(stop.source);
  return result;
}

void Reports::add(std::string key, std::string value) {
  std::lock_guard lock(mutex_);
  values_.emplace(key, value);
  order_.emplace_back(std::move(key), std::move(value));
}

std::vector<std::string> Reports::all(const std::string& key) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [k, v] : order_) {
    // Scanning the ordered list keeps repeated reports of one key in arrival order.
    if (k == key) out.push_back(v);
  }
  return out;
}

std::string Reports::first(const std::string& key) const {
  auto values = all(key);
  // The marker tells a key that was not reported from one reported with an empty value, which a
  // test may expect.
  return values.empty() ? std::string("<none>") : values.front();
}

}  // namespace orvek::e2e
