// The page script every window of the program gets: the desktop bridge and
// the scope guard, embedded at build time.
#pragma once

#include <string>
#include <string_view>

namespace orvek::app {

std::string_view page_script();

// The main window's page-initialisation script: the panel address and the
// boot language as page globals, then the page script.
std::string main_window_init_script(std::string_view panel_address, std::string_view boot_lang);

}  // namespace orvek::app
