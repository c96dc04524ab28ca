// The facility handler used until the facilities have their own: an admitted
// call of an open facility command is answered with an error saying so.
#pragma once

#include <string>
#include <string_view>

#include "platform/shell/manifest.h"

namespace orvek::platform::shell::facilities {

// "Command <name> is not available yet".
std::string unavailable_text(std::string_view command);

// Takes every call of an open facility command and rejects it with
// unavailable_text; leaves every other call alone.
FacilityHandler unavailable_facilities();

}  // namespace orvek::platform::shell::facilities
