// The address of the panel page this process shows.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvek::app {

// The built-in address of the Ternavo panel page.
const std::string& panel_address_default();

// True when `argument` is an https address on the host of the built-in
// address (hosts compared as the parser serialises them; port, user, path,
// query and fragment not compared).
bool accepts_panel_address(std::string_view argument);

// The first argument after the program's path, exactly as given, when it is
// accepted; otherwise the built-in address. Later arguments play no part.
std::string choose_panel_address(std::span<const std::string> args);

}  // namespace orvek::app
