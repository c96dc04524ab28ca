// The framework's own page script: defines the script interface object `__OV_SHELL__` with
// invoke(name, args) and listen(event, handler), over the native function that the
// web-process extension puts into every frame.
#pragma once

#include <string>
#include <string_view>

namespace orvek::platform::shell::gtk {

std::string framework_page_script(std::string_view invoke_key);

// The script that hands one event to the listeners of a page.
std::string event_delivery_script(std::string_view event, std::string_view payload_json);

}  // namespace orvek::platform::shell::gtk
