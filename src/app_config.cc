#include "src/app_config.h"

#include <charconv>

#include "build_settings.h"
#include "manifest/assets.h"
#include "manifest/capability.h"
#include "platform/shell/acl/acl_authority.h"
#include "platform/shell/facilities/handlers.h"

namespace orvek::app {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A numeric part: digits without a leading zero (unless it is "0").
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Dot-separated identifiers; numeric pre-release identifiers have no leading zero.
bool valid_identifiers(std::string_view text, bool pre_release) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty()) return false;
    bool numeric = true;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
      numeric = numeric && is_digit(c);
    }
    if (pre_release && numeric && part.size() > 1 && part[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(version.build, false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (!valid_identifiers(version.pre_release, true)) return std::nullopt;
    text = text.substr(0, dash);
  }
  std::size_t first = text.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  auto major = parse_number(text.substr(0, first));
  auto minor = parse_number(text.substr(first + 1, second - first - 1));
  auto patch = parse_number(text.substr(second + 1));
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

const AppConfig& app_config() {
  static const AppConfig config{
      .product_name = "Orvek-ternavo",
      .version = "1.0.0",
      .identifier = std::string(build::kIdentifier),
      .publisher = std::nullopt,
      .frontend_dist = "../dist-stub",
      .bundle_icons = {"desktop-icons/32x32.png", "desktop-icons/128x128.png",
                       "desktop-icons/128x128@2x.png", "desktop-icons/icon.png",
                       "desktop-icons/icon.ico"},
      .with_global_script_interface = true,
  };
  return config;
}

std::optional<PackageInfo> package_info(const AppConfig& config) {
  std::optional<SemanticVersion> version = parse_semantic_version(config.version);
  if (!version) return std::nullopt;
  return PackageInfo{
      .name = config.product_name,
      .version = *version,
      .authors = "Orvek",
      .description = "Orvek desktop standalone \u2014 ternavo",
      .crate_name = "orvek_ternavo",
  };
}

std::expected<platform::shell::Manifest, std::string> build_app_manifest(
    std::shared_ptr<const platform::shell::AssetProvider> assets) {
  const AppConfig& config = app_config();
  std::optional<PackageInfo> package = package_info(config);
  if (!package) {
    return std::unexpected("configured version \"" + config.version +
                           "\" is not a semantic version");
  }
  platform::shell::Manifest manifest;
  manifest.product_name = package->name;
  manifest.version = config.version;
  manifest.identifier = config.identifier;
  manifest.publisher = config.publisher;
  manifest.with_script_interface = config.with_global_script_interface;
  manifest.assets = std::move(assets);
  manifest.default_icon = manifest::default_window_icon();
  // The capability, resolved against the application's and the framework's
  // permission manifests, decides every call from a page.
  manifest.authority = std::make_shared<platform::shell::acl::AclAuthority>(
      std::make_shared<const platform::shell::acl::ResolvedCapability>(
          manifest::resolve_capability()));
  manifest.facilities = platform::shell::facilities::core_facility_handlers();
  return manifest;
}

}  // namespace orvek::app
