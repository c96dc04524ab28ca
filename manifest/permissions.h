// The application's permission manifest: one allow and one deny permission for
// each of its host commands, and the manifest set it heads.
#pragma once

#include <span>
#include <string_view>

#include "platform/shell/acl/permission.h"

namespace orvek::manifest {

// The application's 20 host commands, in byte order.
std::span<const std::string_view> app_commands();

// 40 permissions by identifier; no default set, no named sets.
platform::shell::acl::PermissionManifest app_permission_manifest();

// The application's manifest under the reserved application key, then the
// framework's core-facility manifests.
platform::shell::acl::ManifestSet permission_manifests();

}  // namespace orvek::manifest
