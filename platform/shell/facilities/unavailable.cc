#include "platform/shell/facilities/unavailable.h"

#include "platform/shell/facilities/facility_commands.h"
#include "platform/shell/invocation.h"

namespace orvek::platform::shell::facilities {

std::string unavailable_text(std::string_view command) {
  return "Command " + std::string(command) + " is not available yet";
}

FacilityHandler unavailable_facilities() {
  return [](Invocation& call) {
    const FacilityCommand* command = find_facility_command(call.name());
    if (command == nullptr || command->access != Access::kOpen) return false;
    call.reject(unavailable_text(call.name()));
    return true;
  };
}

}  // namespace orvek::platform::shell::facilities
