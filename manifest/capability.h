// The one capability of the application and its resolved form.
#pragma once

#include "platform/shell/acl/capability.h"

namespace orvek::manifest {

// Windows "main", "orvek-muldra-*", "private-*"; the application's own pages
// and https pages on the web host, the second host and any subdomain of the
// maker's domain; the core facilities' defaults and every application
// command's allow permission.
platform::shell::acl::Capability declared_capability();

// The allowed-command map of the declared capability against
// permission_manifests(), every pattern compiled once; empty denied map and
// scope tables. A pattern that does not compile stops the process.
platform::shell::acl::ResolvedCapability resolve_capability();

}  // namespace orvek::manifest
