// Running the real shell framework in a test: a small authority and asset provider, and a
// run that ends by itself if the test never finishes (a quit condition, not a sleep).
#pragma once

#include <chrono>
#include <condition_variable>
#include <expected>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/shell/app_builder.h"
#include "platform/shell/assets.h"
#include "platform/shell/command_authority.h"

namespace orvek::e2e {

// Exit code of a run stopped by its time limit.
inline constexpr int kTimedOut = 124;

// The origin ("scheme://host[:port]") of a URL text; empty when it has no "://".
std::string origin_of(std::string_view url);

// Admits calls from documents of the listed origins in windows with the listed labels
// (any label when none are listed); refuses everything else with the standard text.
class TestAuthority : public platform::shell::CommandAuthority {
 public:
  TestAuthority(std::set<std::string> origins, std::set<std::string> labels = {})
      : origins_(std::move(origins)), labels_(std::move(labels)) {}
  std::expected<void, std::string> admit(
      const platform::shell::CallOrigin& origin) const override;

 private:
  std::set<std::string> origins_;
  std::set<std::string> labels_;
};

class MemoryAssets : public platform::shell::AssetProvider {
 public:
  explicit MemoryAssets(std::map<std::string, std::string, std::less<>> files)
      : files_(std::move(files)) {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  std::vector<platform::shell::AssetEntry> list() const override;
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

// A manifest with the script interface on, the given authority and assets.
platform::shell::Manifest test_manifest(
    std::shared_ptr<const platform::shell::CommandAuthority> authority,
    std::shared_ptr<const platform::shell::AssetProvider> assets = nullptr);

// Starts the application; after `limit` it is asked to exit with kTimedOut.
std::expected<int, std::string> run_shell(platform::shell::Manifest manifest,
                                          platform::shell::CommandDispatcher commands,
                                          platform::shell::SetupHook setup,
                                          std::chrono::milliseconds limit = std::chrono::seconds(30));

// Values that pages report, in arrival order; safe from any thread.
class Reports {
 public:
  void add(std::string key, std::string value);
  std::vector<std::string> all(const std::string& key) const;
  std::string first(const std::string& key) const;

 private:
  mutable std::mutex mutex_;
  std::multimap<std::string, std::string> values_;
  std::vector<std::pair<std::string, std::string>> order_;
};

}  // namespace orvek::e2e
