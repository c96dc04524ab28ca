/*
 * Keeps the list of host commands and derives the permission manifests from it. The table feeds
 * both app_commands() and app_permission_manifest(), so the names granted and the names defined
 * cannot drift apart; permission_manifests() then joins the result with the core facilities'
 * manifests.
 */
#include "manifest/permissions.h"

#include <array>
#include <string>
#include <utility>

#include "platform/shell/facilities/facility_manifests.h"

namespace orvek::manifest {
namespace acl = platform::shell::acl;

namespace {

// The count is part of the type: a surplus name fails to compile, while a missing one would leave
// an empty name at the end.
constexpr std::array<std::string_view, 20> kAppCommands = {
    // The maker's browser product's commands: permitted, not handled here.
    "ivra_devtools",
    "ivra_private_window",
    "ivra_set_options",
    "orvek_app_ready",
    "orvek_gate_open",
    "orvek_gate_show",
    "orvek_open_app_window",
    "orvek_open_window",
    "orvek_signin_forget",
    "orvek_signin_forget_here",
    "orvek_signin_mint",
    "orvek_signin_share",
    "orvek_signin_state",
    "orvek_update_begin",
    "orvek_update_chunk",
    "orvek_update_install",
    "orvek_window_ctl",
    "tts_available",
    "tts_speak",
    "tts_stop",
};

}  // namespace

// The span views a constant of static lifetime, so callers may keep it.
std::span<const std::string_view> app_commands() { return kAppCommands; }

acl::PermissionManifest app_permission_manifest() {
  acl::PermissionManifest manifest;
  for (std::string_view command : kAppCommands) {
    acl::Permission allow = acl::allow_permission(command, command);
    acl::Permission deny = acl::deny_permission(command, command);
    manifest.permissions.emplace(allow.identifier, std::move(allow));
    manifest.permissions.emplace(deny.identifier, std::move(deny));
  }
  return manifest;
}

acl::ManifestSet permission_manifests() {
  acl::ManifestSet set;
  set.emplace(std::string(acl::kAppManifestKey), app_permission_manifest());
  platform::shell::facilities::add_core_manifests(set);
  return set;
}

}  // namespace orvek::manifest
