// The main window's title, from the user's interface language.
#pragma once

#include <cstdint>
#include <string>

namespace orvek::app {

// The panel's name in Persian script when the primary language of
// `language_id` (a Windows language identifier) is Persian, else "Ternavo".
std::string window_title_for(std::uint16_t language_id);

// window_title_for the user's interface language.
std::string window_title();

}  // namespace orvek::app
