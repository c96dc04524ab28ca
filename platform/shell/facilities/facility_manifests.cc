/*
 * Turns the command table into permission manifests. add_core_manifests builds one manifest per
 * facility through facility_manifest, then a last one whose default set refers to the facility
 * defaults by name, so those names must be formed by manifest_key in both places.
 */
#include "platform/shell/facilities/facility_manifests.h"

#include <array>
#include <utility>

#include "platform/shell/facilities/facility_commands.h"

namespace orvek::platform::shell::facilities {
namespace {

// The order in which the gathering default set names the facility defaults.
constexpr std::array<std::string_view, 9> kGatheringOrder = {
    "path", "event", "window", "webview", "app", "image", "resources", "menu", "tray"};

acl::PermissionManifest facility_manifest(const Facility& facility) {
  acl::PermissionManifest manifest;
  acl::PermissionSet defaults{.identifier = std::string(acl::kDefaultSetIdentifier),
                              .description = "The commands of the " + std::string(facility.key) +
                                             " facility that pages may call."};
  for (const FacilityCommand& command : facility.commands) {
    // Drops the key and the bar: for "window|show" the key has 6 characters, so the cut is at 7
    // and "show" remains.
    const std::string_view short_name = command.name.substr(facility.key.size() + 1);
    acl::Permission allow = acl::allow_permission(short_name, command.name);
    acl::Permission deny = acl::deny_permission(short_name, command.name);
    // The identifier is copied here before the next statement moves the permission away.
    if (command.access == Access::kOpen) defaults.permissions.push_back(allow.identifier);
    manifest.permissions.emplace(allow.identifier, std::move(allow));
    manifest.permissions.emplace(deny.identifier, std::move(deny));
  }
  manifest.default_set = std::move(defaults);
  return manifest;
}

}  // namespace

std::string manifest_key(std::string_view facility) {
  return std::string(kCoreManifestKey) + ":" + std::string(facility);
}

void add_core_manifests(acl::ManifestSet& set) {
  for (const Facility& facility : core_facilities()) {
    set.emplace(manifest_key(facility.key), facility_manifest(facility));
  }
  acl::PermissionSet gathering{.identifier = std::string(acl::kDefaultSetIdentifier),
                               .description = "The default commands of every core facility."};
  // kGatheringOrder is a second list of the nine keys. A facility added to the command table must
  // be added there too, or its defaults would be missing from the gathering set.
  for (std::string_view facility : kGatheringOrder) {
    // For "path" this gives "core:path", a colon and the default set's identifier.
    gathering.permissions.push_back(manifest_key(facility) + ":" +
                                    std::string(acl::kDefaultSetIdentifier));
  }
  acl::PermissionManifest core;
  core.default_set = std::move(gathering);
  set.emplace(std::string(kCoreManifestKey), std::move(core));
}

}  // namespace orvek::platform::shell::facilities
