#include "platform/shell/facilities/window_target.h"

#include <cmath>

#include "platform/shell/app.h"
#include "platform/shell/args.h"

namespace orvek::platform::shell::facilities {

std::expected<std::shared_ptr<Window>, std::string> target_window(const Invocation& call) {
  auto label = arg_optional_string(call, "label");
  if (!label) return std::unexpected(label.error());
  if (!*label) {
    if (!call.window()) return std::unexpected(std::string("the call comes from no window"));
    return call.window();
  }
  std::shared_ptr<Window> window = call.app().find_window(**label);
  if (!window) return std::unexpected("no window labelled `" + **label + "`");
  return window;
}

nlohmann::json physical_size(LogicalSize size, double scale) {
  return {{"width", static_cast<std::uint64_t>(std::lround(size.width * scale))},
          {"height", static_cast<std::uint64_t>(std::lround(size.height * scale))}};
}

nlohmann::json physical_position(LogicalPosition position, double scale) {
  return {{"x", static_cast<std::int64_t>(std::lround(position.x * scale))},
          {"y", static_cast<std::int64_t>(std::lround(position.y * scale))}};
}

}  // namespace orvek::platform::shell::facilities
