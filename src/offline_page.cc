#include "src/offline_page.h"

namespace orvek::app {

void install_offline_page(platform::shell::NativeWebview& webview, std::string title,
                          std::string panel_address) {
  (void)webview;
  (void)title;
  (void)panel_address;
}

}  // namespace orvek::app
