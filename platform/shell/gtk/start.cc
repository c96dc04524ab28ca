#include "platform/shell/app_builder.h"

namespace orvek::platform::shell {

std::expected<int, std::string> AppBuilder::start(Manifest manifest) {
  (void)manifest;
  return std::unexpected(std::string("the GTK backend is not built yet"));
}

}  // namespace orvek::platform::shell
