// The application's own pages: an asset provider and the rule that maps a request of the
// application's own origin to an asset.
//
// Thread rule: providers are immutable; every operation may run on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvek::platform::shell {

class App;

// The scheme and origin under which the framework serves the application's own pages.
inline constexpr std::string_view kAssetScheme = "orvek";
inline constexpr std::string_view kAssetOrigin = "orvek://localhost";

struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> stored;  // the stored (possibly compressed) bytes
};

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  // Called once with the application when it starts.
  virtual void setup(App& app) const { (void)app; }
  // The plain bytes of the asset under `key` ("/index.html"), or nothing.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  virtual std::vector<AssetEntry> list() const = 0;
  virtual std::vector<std::string> csp_hashes(std::string_view key) const = 0;
};

struct ResolvedAsset {
  std::string key;
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
};

// Answers a request path of the application's own origin: drops the query and fragment and one
// trailing "/", percent-decodes, then tries the key, the key + ".html", the key +
// "/index.html" and last "/index.html". Nothing when no candidate is found.
std::optional<ResolvedAsset> resolve_asset(const AssetProvider& provider,
                                           std::string_view request_path);

// A MIME type from a key's extension; "application/octet-stream" when unknown.
std::string mime_type_for(std::string_view key);

}  // namespace orvek::platform::shell
