/*
 * Builds the two texts for a refused and an unhandled command, with the name inserted as given.
 */
#include "platform/shell/command_authority.h"

namespace orvek::platform::shell {

std::string not_allowed_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace orvek::platform::shell
