// The built-in configuration and package information of the application, and
// the application manifest the shell framework starts with.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/assets.h"
#include "platform/shell/manifest.h"

namespace orvek::app {

// A Semantic Versioning 2.0.0 version.
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // empty when there is none
  std::string build;        // empty when there is none
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// Nothing when `text` is not a semantic version.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::optional<std::string> publisher;
  std::string frontend_dist;              // relative to the configuration's folder
  std::vector<std::string> bundle_icons;  // packaging only
  bool with_global_script_interface = true;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string crate_name;  // the code name
};

// The configuration fixed at build time.
const AppConfig& app_config();

// The package information derived from `config`; nothing when its version is
// not a semantic version.
std::optional<PackageInfo> package_info(const AppConfig& config);

// The manifest record the framework starts with. Takes over `assets`. An
// error text when the configuration does not make one (a version that is not
// a semantic version).
std::expected<platform::shell::Manifest, std::string> build_app_manifest(
    std::shared_ptr<const platform::shell::AssetProvider> assets);

}  // namespace orvek::app
