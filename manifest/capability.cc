/*
 * Declares the application's one capability and resolves it into the form used for checking
 * commands. resolve_capability calls declared_capability itself and matches the result against
 * permission_manifests(), so callers need no set-up first.
 */
#include "manifest/capability.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "build_settings.h"
#include "manifest/permissions.h"
#include "platform/shell/acl/resolve.h"
#include "platform/shell/facilities/facility_manifests.h"

namespace orvek::manifest {
namespace acl = platform::shell::acl;

acl::Capability declared_capability() {
  acl::Capability capability{
      .identifier = "default",
      .windows = {"main", "orvek-muldra-*", "private-*"},
      .local = true,
      .remote_urls = {"https://" + std::string(build::kWebHost),
                      "https://" + std::string(build::kSecondHost),
                      "https://*." + std::string(build::kMakerDomain)},
      .permissions = {std::string(platform::shell::facilities::kCoreDefaultPermission)},
  };
  // The permission manifest is built from the same command list, so a name added there gains both
  // its permission and its grant here.
  for (std::string_view command : app_commands()) {
    capability.permissions.push_back(acl::allow_identifier(command));
  }
  return capability;
}

acl::ResolvedCapability resolve_capability() {
  const std::array<acl::Capability, 1> capabilities = {declared_capability()};
  auto resolved = acl::resolve(capabilities, permission_manifests());
  if (!resolved) {
    // The built-in capability always resolves; failing here is a broken build.
    std::fprintf(stderr, "capability: %s\n", resolved.error().message.c_str());
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
  }
  return std::move(*resolved);
}

}  // namespace orvek::manifest
