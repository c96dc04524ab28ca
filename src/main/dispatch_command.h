// The host-command dispatcher: the application's 17 commands by name.
#pragma once

#include <span>
#include <string_view>

#include "platform/shell/invocation.h"

namespace orvek::app {

// Runs on the event-loop thread for every admitted call. True when the name
// is one of the application's commands (matched exactly, case-sensitively);
// the command then answers the call exactly once, before returning or later
// from its task. False for any other name, leaving the call untouched.
bool dispatch_command(platform::shell::Invocation& call);

// The names dispatch_command handles.
std::span<const std::string_view> dispatched_commands();

}  // namespace orvek::app
