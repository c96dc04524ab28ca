// The one table of the framework's facility commands: every command of the
// nine core facilities by its full name ("<facility>|<command>", snake case),
// and whether pages may call it. Handlers and permission manifests are both
// built from this table, so a name exists in one place only.
#pragma once

#include <span>
#include <string_view>

namespace orvek::platform::shell::facilities {

enum class Access {
  kOpen,    // in the facility's default permission set
  kClosed,  // has permissions, granted to no page
};

struct FacilityCommand {
  std::string_view name;  // full name, as pages call it
  Access access;
};

struct Facility {
  std::string_view key;  // "window"; command names start with key + "|"
  std::span<const FacilityCommand> commands;
};

// The nine facilities: application, event, image, menu, path, resources, tray,
// webview, window; each facility's commands grouped by role.
std::span<const Facility> core_facilities();

// The facility command called `name`, or null when there is none.
const FacilityCommand* find_facility_command(std::string_view name);

// True when `name` carries a facility prefix ("window|..."); the program's own
// commands never do.
bool has_facility_prefix(std::string_view name);

}  // namespace orvek::platform::shell::facilities
