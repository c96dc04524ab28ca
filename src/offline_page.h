// The program's own page for a main window whose navigation failed.
#pragma once

#include <string>

#include "platform/shell/webview.h"

namespace orvek::app {

// Installs the offline page on the main webview, run by the event loop with
// its native webview. Its body arrives with the window commands; until then
// the webview keeps its own behaviour.
void install_offline_page(platform::shell::NativeWebview& webview, std::string title,
                          std::string panel_address);

}  // namespace orvek::app
