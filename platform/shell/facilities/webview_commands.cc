// The webview facility's queries. Every webview of this shell fills its window, so its
// position is the window's content origin and its size the window's inner size.
#include "platform/shell/app.h"
#include "platform/shell/facilities/facility_state.h"
#include "platform/shell/facilities/window_target.h"
#include "platform/shell/webview.h"

namespace orvek::platform::shell::facilities {
namespace {

Reply get_all(FacilityState&, Invocation& call) {
  nlohmann::json all = nlohmann::json::array();
  for (const auto& window : call.app().windows()) {
    std::shared_ptr<Webview> webview = window->webview();
    if (!webview) continue;
    all.push_back({{"label", webview->label()}, {"windowLabel", window->label()}});
  }
  return all;
}

Reply position(FacilityState&, Invocation& call) {
  auto window = target_window(call);
  if (!window) return std::unexpected(window.error());
  if (!(*window)->is_open()) return std::unexpected(std::string(kWindowClosedText));
  return nlohmann::json{{"x", 0}, {"y", 0}};
}

Reply size(FacilityState&, Invocation& call) {
  auto window = target_window(call);
  if (!window) return std::unexpected(window.error());
  auto inner = (*window)->inner_size();
  if (!inner) return std::unexpected(inner.error());
  auto scale = (*window)->scale_factor();
  if (!scale) return std::unexpected(scale.error());
  return physical_size(*inner, *scale);
}

Reply toggle_devtools(FacilityState&, Invocation& call) {
  auto window = target_window(call);
  if (!window) return std::unexpected(window.error());
  return std::unexpected(
      std::string("webview|internal_toggle_devtools: the developer tools are "
                  "not available in this build"));
}

}  // namespace

void add_webview_commands(CommandTable& t) {
  t["webview|get_all"] = get_all;
  t["webview|position"] = position;
  t["webview|size"] = size;
  t["webview|internal_toggle_devtools"] = toggle_devtools;
}

}  // namespace orvek::platform::shell::facilities
