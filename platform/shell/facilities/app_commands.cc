// The application facility: what the application is, and listeners of its own events.
#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "platform/shell/events.h"
#include "platform/shell/facilities/facility_state.h"
#include "platform/shell/facilities/handlers.h"
#include "platform/shell/webview.h"

namespace orvek::platform::shell::facilities {
namespace {

// Prefers the label of the call's webview and falls back to the one recorded in its origin when
// there is none. Registering and removing both use it, so the owner check compares labels obtained
// the same way.
std::string caller_webview(const Invocation& call) {
  return call.webview() ? call.webview()->label() : call.origin().webview_label;
}

Reply register_listener(FacilityState& state, Invocation& call) {
  auto event = arg_string(call, "event");
  if (!event) return std::unexpected(event.error());
  if (!is_valid_event_name(*event)) return std::unexpected("invalid event name `" + *event + "`");
  // The lock covers both the counter and the map, so two registrations can't get the same id.
  std::lock_guard lock(state.mutex);
  const std::uint64_t id = state.next_listener++;
  state.app_listeners.emplace(id, AppListener{*event, caller_webview(call)});
  // The page must hand this id back, with the same event name, to remove the listener.
  return id;
}

// Only the page that registered a listener may remove it.
Reply remove_listener(FacilityState& state, Invocation& call) {
  auto event = arg_string(call, "event");
  if (!event) return std::unexpected(event.error());
  auto id = arg_unsigned(call, "id");
  if (!id) return std::unexpected(id.error());
  std::lock_guard lock(state.mutex);
  auto it = state.app_listeners.find(*id);
  // The end() test must come first, since the other two read through the iterator. All three
  // failures give the same text, so a caller can't tell an unknown id from another page's
  // listener.
  if (it == state.app_listeners.end() || it->second.event != *event ||
      it->second.webview != caller_webview(call)) {
    return std::unexpected("no listener " + std::to_string(*id) + " of `" + *event + "`");
  }
  state.app_listeners.erase(it);
  return nullptr;
}

}  // namespace

// Only the two listener commands touch the shared state; the others answer from the manifest or
// with fixed values.
void add_app_commands(CommandTable& t) {
  t["app|name"] = [](FacilityState&, Invocation& call) -> Reply {
    return call.app().manifest().product_name;
  };
  t["app|version"] = [](FacilityState&, Invocation& call) -> Reply {
    return call.app().manifest().version;
  };
  t["app|identifier"] = [](FacilityState&, Invocation& call) -> Reply {
    return call.app().manifest().identifier;
  };
  // The program runs from whatever the user unpacked; the shell knows no package kind here.
  t["app|bundle_type"] = [](FacilityState&, Invocation&) -> Reply { return nullptr; };
  t["app|framework_version"] = [](FacilityState&, Invocation&) -> Reply {
    return std::string(kFrameworkVersion);
  };
  t["app|supports_multiple_windows"] = [](FacilityState&, Invocation&) -> Reply { return true; };
  t["app|register_listener"] = register_listener;
  t["app|remove_listener"] = remove_listener;
}

}  // namespace orvek::platform::shell::facilities
