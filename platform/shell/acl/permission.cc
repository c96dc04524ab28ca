/*
 * Builds the permission that allows or denies one command, forming its identifier from one
 * argument and its command list from the other.
 */
#include "platform/shell/acl/permission.h"

#include <algorithm>

namespace orvek::platform::shell::acl {
namespace {

std::string identifier(std::string_view prefix, std::string_view command) {
  std::string out(prefix);
  out.append(command);
  // Replacement starts past the prefix: "read_file" after "allow-" gives "allow-read-file".
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(prefix.size()), out.end(), '_', '-');
  return out;
}

}  // namespace

std::string allow_identifier(std::string_view command) { return identifier("allow-", command); }

std::string deny_identifier(std::string_view command) { return identifier("deny-", command); }

Permission allow_permission(std::string_view command, std::string_view command_name) {
  // The command name keeps its underscores, because calls are later looked up by that exact text.
  return Permission{.identifier = allow_identifier(command),
                    .commands_allow = {std::string(command_name)}};
}

Permission deny_permission(std::string_view command, std::string_view command_name) {
  return Permission{.identifier = deny_identifier(command),
                    .commands_deny = {std::string(command_name)}};
}

}  // namespace orvek::platform::shell::acl
