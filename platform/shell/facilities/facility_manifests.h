// The framework's permission manifests of its core facilities, made from the
// facility command table: per facility an allow and a deny permission for
// every command and a default set of the open commands' allow permissions,
// plus one manifest whose default set gathers the nine facility defaults.
#pragma once

#include <string>
#include <string_view>

#include "platform/shell/acl/permission.h"

namespace orvek::platform::shell::facilities {

// The owner key of a facility's manifest ("core:window"), and of the gathering one.
std::string manifest_key(std::string_view facility);
inline constexpr std::string_view kCoreManifestKey = "core";

// The reference a capability grants to open every open facility command.
inline constexpr std::string_view kCoreDefaultPermission = "core:default";

// Adds the ten manifests to `set`.
void add_core_manifests(acl::ManifestSet& set);

}  // namespace orvek::platform::shell::facilities
