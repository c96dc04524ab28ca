// The event facility's sending side; listening is the backend's (see handlers.h).
#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "platform/shell/events.h"
#include "platform/shell/facilities/facility_state.h"

namespace orvek::platform::shell::facilities {
namespace {

std::expected<std::pair<std::string, nlohmann::json>, std::string> event_and_payload(
    const Invocation& call) {
  auto event = arg_string(call, "event");
  if (!event) return std::unexpected(event.error());
  if (!is_valid_event_name(*event)) return std::unexpected("invalid event name `" + *event + "`");
  auto payload = arg_optional_json(call, "payload");
  if (!payload) return std::unexpected(payload.error());
  return std::pair{std::move(*event), payload->value_or(nullptr)};
}

Reply emit(FacilityState&, Invocation& call) {
  auto args = event_and_payload(call);
  if (!args) return std::unexpected(args.error());
  if (auto sent = call.app().emit(args->first, args->second); !sent) {
    return std::unexpected(sent.error());
  }
  return nullptr;
}

// The target is a window or webview label, or {"kind": "Any"} for every listener, or
// {"kind": "Window"|"Webview"|"AnyLabel", "label": ...}. The backend delivers an event to every
// page that listens and cannot single one out, so a call naming one target is refused rather
// than delivered to pages the caller did not name.
Reply emit_to(FacilityState& state, Invocation& call) {
  auto args = event_and_payload(call);
  if (!args) return std::unexpected(args.error());
  auto target = arg_optional_json(call, "target");
  if (!target) return std::unexpected(target.error());
  const nlohmann::json value = target->value_or(nullptr);
  std::string label;
  if (value.is_string()) {
    label = value.get<std::string>();
  } else if (value.is_object() && value.contains("kind") && value["kind"].is_string() &&
             value["kind"].get<std::string>() == "Any") {
    return emit(state, call);
  } else if (value.is_object() && value.contains("label") && value["label"].is_string()) {
    label = value["label"].get<std::string>();
  } else {
    return std::unexpected(std::string(
        "invalid args `target` for command `event|emit_to`: a label or {kind, label} is "
        "required"));
  }
  if (!call.app().find_window(label)) {
    return std::unexpected("no window or webview labelled `" + label + "`");
  }
  return std::unexpected(
      std::string("event|emit_to: events reach every listening page here; use event|emit"));
}

}  // namespace

void add_event_commands(CommandTable& t) {
  t["event|emit"] = emit;
  t["event|emit_to"] = emit_to;
}

}  // namespace orvek::platform::shell::facilities
