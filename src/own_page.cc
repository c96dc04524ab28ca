#include "src/own_page.h"

#include "platform/shell/webview.h"
#include "platform/url/url.h"
#include "src/panel_address.h"

namespace orvek::app {

using platform::url::Url;

bool is_own_page_at(std::string_view label, std::optional<std::string_view> current_url) {
  auto panel = Url::parse(panel_address_default());
  if (!panel || !current_url) return false;
  auto here = Url::parse(*current_url);
  if (!here) return false;
  bool same_host = here->has_host() == panel->has_host() && here->hostname() == panel->hostname();
  return here->scheme() == "https" && same_host && label == "main";
}

bool is_own_page(const platform::shell::Window& window) {
  std::shared_ptr<platform::shell::Webview> webview = window.webview();
  if (!webview) return false;
  auto url = webview->current_url();
  if (!url) return false;
  return is_own_page_at(window.label(), *url);
}

}  // namespace orvek::app
