// The handlers of the framework's open facility commands.
//
// Each handler reads its arguments with the shell's argument readers (keys in camel case:
// "label", "rid", "event", "paths"...) and answers a JSON value or the shell's error text.
// Window and webview commands act on the calling window unless "label" names another one.
// Resources (images, menus and menu items, tray icons) live in one table per handler set and
// are named by their resource id ("rid") until "resources|close" releases them.
//
// Thread rule: the handler runs on the event-loop thread; its state is guarded for any thread.
#pragma once

#include <string_view>

#include "platform/shell/manifest.h"

namespace orvek::platform::shell::facilities {

// The framework's own version, as pages read it.
inline constexpr std::string_view kFrameworkVersion = "1.0.0";

// Takes every call of an open facility command that has a handler here; leaves every other
// call alone. "event|listen" and "event|unlisten" belong to the backend, which subscribes the
// calling page itself, and are left alone too.
FacilityHandler core_facility_handlers();

// True when core_facility_handlers() handles `command`.
bool has_handler(std::string_view command);

}  // namespace orvek::platform::shell::facilities
