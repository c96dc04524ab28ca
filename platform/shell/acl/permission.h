// Permission manifests: which commands each permission allows or denies, and
// the named sets that group permissions. The program supplies one manifest for
// its own commands; the framework supplies one per core facility.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvek::platform::shell::acl {

struct Permission {
  std::string identifier{};
  std::optional<std::string> description{};
  std::vector<std::string> commands_allow{};
  std::vector<std::string> commands_deny{};
  // Scope values and a platform list would go here; no permission of this
  // program carries them, so they are left out rather than kept empty.
};

// A named list of permission references, each either an identifier of the
// same manifest or a qualified reference ("owner:identifier") into another one.
struct PermissionSet {
  std::string identifier{};
  std::optional<std::string> description{};
  std::vector<std::string> permissions{};
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set{};
  std::map<std::string, Permission> permissions{};  // by identifier, byte order
  std::map<std::string, PermissionSet> sets{};      // named sets, by identifier
};

// Manifests by owner key, byte order.
using ManifestSet = std::map<std::string, PermissionManifest>;

// The reserved owner key of the application's own manifest. It sorts before
// every framework key ("core...").
inline constexpr std::string_view kAppManifestKey = "__app__";

// The identifier under which a manifest's default set is referenced.
inline constexpr std::string_view kDefaultSetIdentifier = "default";

}  // namespace orvek::platform::shell::acl

namespace orvek::platform::shell::acl {

// "allow-" / "deny-" followed by the command name with every "_" made "-".
std::string allow_identifier(std::string_view command);
std::string deny_identifier(std::string_view command);

// The permission that allows exactly `command_name`, and the one that denies it;
// `command` (the part after any facility prefix) forms the identifier.
Permission allow_permission(std::string_view command, std::string_view command_name);
Permission deny_permission(std::string_view command, std::string_view command_name);

}  // namespace orvek::platform::shell::acl
