// Names of the framework's own event commands, called by its page script through the
// ordinary call path (so the command authority judges them like every other command).
#pragma once

#include <string_view>

namespace orvek::platform::shell {

// {"event": <name>} : start delivering `event` to the calling page.
inline constexpr std::string_view kEventListenCommand = "event|listen";
// {"event": <name>} : stop when the page's last handler of `event` is gone.
inline constexpr std::string_view kEventUnlistenCommand = "event|unlisten";

// A valid event name: non-empty; letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

}  // namespace orvek::platform::shell
