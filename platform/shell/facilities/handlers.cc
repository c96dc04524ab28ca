/*
 * Routes a call to its facility handler: nine add functions fill one table on first use, and the
 * returned handler looks up the call's name there and answers it. The table is shared by the
 * process, while each handler set has its own state.
 */
#include "platform/shell/facilities/handlers.h"

#include "platform/shell/facilities/facility_state.h"
#include "platform/shell/invocation.h"

namespace orvek::platform::shell::facilities {
namespace {

const CommandTable& command_table() {
  static const CommandTable table = [] {
    CommandTable t;
    add_app_commands(t);
    add_event_commands(t);
    add_image_commands(t);
    add_menu_commands(t);
    add_path_commands(t);
    add_resources_commands(t);
    add_tray_commands(t);
    add_webview_commands(t);
    add_window_commands(t);
    return t;
  }();
  return table;
}

}  // namespace

bool has_handler(std::string_view command) { return command_table().contains(command); }

FacilityHandler core_facility_handlers() {
  auto state = std::make_shared<FacilityState>();
  return [state](Invocation& call) {
    auto it = command_table().find(call.name());
    // False tells the caller that the call was left unanswered.
    if (it == command_table().end()) return false;
    call.answer(it->second(*state, call));
    return true;
  };
}

}  // namespace orvek::platform::shell::facilities
