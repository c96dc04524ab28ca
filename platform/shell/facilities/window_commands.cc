// The window facility's queries and its internal maximise toggle. Sizes and positions are in
// physical pixels ({"width", "height"}, {"x", "y"}), as the logical ones times the scale factor.
#include <cmath>

#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "platform/shell/facilities/facility_state.h"
#include "platform/shell/facilities/window_target.h"
#include "platform/shell/window.h"

namespace orvek::platform::shell::facilities {
namespace {

template <class T>
Reply answer(std::expected<T, std::string> value) {
  if (!value) return std::unexpected(value.error());
  return nlohmann::json(*value);
}

// A query of the target window through one of its getters.
template <class F>
CommandHandler query(F getter) {
  return [getter](FacilityState&, Invocation& call) -> Reply {
    auto window = target_window(call);
    if (!window) return std::unexpected(window.error());
    return answer(getter(**window));
  };
}

// A state this shell's windows always have: no window can change it.
CommandHandler fixed(bool value) {
  return [value](FacilityState&, Invocation& call) -> Reply {
    auto window = target_window(call);
    if (!window) return std::unexpected(window.error());
    if (!(*window)->is_open()) return std::unexpected(std::string(kWindowClosedText));
    return value;
  };
}

// What the backend cannot tell the facilities.
CommandHandler unsupported(std::string_view what) {
  return [what](FacilityState&, Invocation& call) -> Reply {
    auto window = target_window(call);
    if (!window) return std::unexpected(window.error());
    return std::unexpected(call.name() + ": " + std::string(what) +
                           " is not available on this platform");
  };
}

Reply inner_size(FacilityState&, Invocation& call) {
  auto window = target_window(call);
  if (!window) return std::unexpected(window.error());
  auto size = (*window)->inner_size();
  if (!size) return std::unexpected(size.error());
  auto scale = (*window)->scale_factor();
  if (!scale) return std::unexpected(scale.error());
  return physical_size(*size, *scale);
}

// A part of the window's frame in physical pixels.
template <class F>
CommandHandler from_frame(F part) {
  return [part](FacilityState&, Invocation& call) -> Reply {
    auto window = target_window(call);
    if (!window) return std::unexpected(window.error());
    auto frame = (*window)->frame();
    if (!frame) return std::unexpected(frame.error());
    auto scale = (*window)->scale_factor();
    if (!scale) return std::unexpected(scale.error());
    return part(*frame, *scale);
  };
}

Reply get_all(FacilityState&, Invocation& call) {
  nlohmann::json labels = nlohmann::json::array();
  for (const auto& window : call.app().windows()) labels.push_back(window->label());
  return labels;
}

Reply internal_toggle_maximize(FacilityState&, Invocation& call) {
  auto window = target_window(call);
  if (!window) return std::unexpected(window.error());
  auto maximized = (*window)->is_maximized();
  if (!maximized) return std::unexpected(maximized.error());
  Status done = *maximized ? (*window)->unmaximize() : (*window)->maximize();
  if (!done) return std::unexpected(done.error());
  return nullptr;
}

}  // namespace

void add_window_commands(CommandTable& t) {
  t["window|get_all"] = get_all;
  t["window|scale_factor"] = query([](Window& w) { return w.scale_factor(); });
  t["window|inner_size"] = inner_size;
  t["window|is_fullscreen"] = query([](Window& w) { return w.is_fullscreen(); });
  t["window|is_maximized"] = query([](Window& w) { return w.is_maximized(); });
  t["window|is_focused"] = query([](Window& w) { return w.is_focused(); });
  t["window|is_decorated"] = query([](Window& w) { return w.is_decorated(); });
  t["window|is_visible"] = query([](Window& w) { return w.is_visible(); });
  t["window|title"] = query([](Window& w) { return w.title(); });
  // Windows of this shell are created resizable, closable, enabled and not kept on top, and
  // nothing offers to change that.
  t["window|is_resizable"] = fixed(true);
  t["window|is_maximizable"] = fixed(true);
  t["window|is_minimizable"] = fixed(true);
  t["window|is_closable"] = fixed(true);
  t["window|is_enabled"] = fixed(true);
  t["window|is_always_on_top"] = fixed(false);
  t["window|inner_position"] = from_frame([](const WindowFrame& f, double scale) {
    return physical_position(f.inner_position, scale);
  });
  t["window|outer_position"] = from_frame([](const WindowFrame& f, double scale) {
    return physical_position(f.outer_position, scale);
  });
  t["window|outer_size"] = from_frame(
      [](const WindowFrame& f, double scale) { return physical_size(f.outer_size, scale); });
  t["window|is_minimized"] =
      from_frame([](const WindowFrame& f, double) { return nlohmann::json(f.minimized); });
  t["window|theme"] = unsupported("the window theme");
  t["window|current_monitor"] = unsupported("monitor information");
  t["window|primary_monitor"] = unsupported("monitor information");
  t["window|monitor_from_point"] = unsupported("monitor information");
  t["window|available_monitors"] = unsupported("monitor information");
  t["window|cursor_position"] = unsupported("the cursor position");
  // Activity and scene belong to mobile systems.
  t["window|activity_name"] = unsupported("an activity name");
  t["window|scene_identifier"] = unsupported("a scene identifier");
  t["window|internal_toggle_maximize"] = internal_toggle_maximize;
}

}  // namespace orvek::platform::shell::facilities
