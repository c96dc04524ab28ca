#include "src/panel_address.h"

#include "build_settings.h"
#include "platform/url/url.h"
#include "src/utf8.h"

namespace orvek::app {

using platform::url::Url;

const std::string& panel_address_default() {
  static const std::string address =
      "https://" + std::string(build::kWebHost) + "/app/ternavo?standalone=1&sv=1.0.0.13";
  return address;
}

bool accepts_panel_address(std::string_view argument) {
  // A command line is bytes; only a Unicode text can be an address.
  if (!is_valid_utf8(argument)) return false;
  auto parsed = Url::parse(argument, nullptr);
  auto panel = Url::parse(panel_address_default(), nullptr);
  if (!parsed || !panel) return false;
  if (parsed->scheme() != "https" || !parsed->has_host()) return false;
  return parsed->hostname() == panel->hostname();
}

std::string choose_panel_address(std::span<const std::string> args) {
  if (args.size() >= 2 && accepts_panel_address(args[1])) return args[1];
  return panel_address_default();
}

}  // namespace orvek::app
