// The resources facility: releasing what a page holds.
#include "platform/shell/facilities/facility_state.h"

namespace orvek::platform::shell::facilities {

void add_resources_commands(CommandTable& t) {
  t["resources|close"] = [](FacilityState& state, Invocation& call) -> Reply {
    auto rid = arg_rid(call, "rid");
    if (!rid) return std::unexpected(rid.error());
    if (!state.resources.remove(*rid)) return std::unexpected(ResourceTable::missing_text(*rid));
    return nullptr;
  };
}

}  // namespace orvek::platform::shell::facilities
