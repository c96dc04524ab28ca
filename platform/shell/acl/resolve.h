// Resolving declared capabilities against the permission manifests into the
// command maps the authority checks calls against. Every pattern is compiled
// here, once; checking a call compiles nothing.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "platform/shell/acl/capability.h"
#include "platform/shell/acl/permission.h"

namespace orvek::platform::shell::acl {

struct ResolveError {
  std::string message;
};

// For each command that a granted permission allows (or denies), one rule per
// context of the capability: the local context first when it admits local
// pages, then one remote context per URL pattern in the declared order.
std::expected<ResolvedCapability, ResolveError> resolve(std::span<const Capability> capabilities,
                                                        const ManifestSet& manifests);

}  // namespace orvek::platform::shell::acl
