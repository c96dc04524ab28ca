// The tray facility: tray icons that pages create, find, change and remove. The shell keeps
// each icon's settings; this backend draws no status icon of its own.
#include "platform/shell/args.h"
#include "platform/shell/facilities/facility_state.h"
#include "platform/shell/facilities/image.h"
#include "platform/shell/facilities/menu.h"

namespace orvek::platform::shell::facilities {
namespace {

struct Tray : Resource {
  std::string id;
  std::shared_ptr<Image> icon;
  bool icon_as_template = false;
  std::shared_ptr<MenuNode> menu;
  bool menu_on_left_click = true;
  std::optional<std::string> temp_dir;
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
  bool visible = true;
  std::string_view type_name() const override { return "tray"; }
};

using TrayPtr = std::shared_ptr<Tray>;

std::string bad_args(const Invocation& call, std::string_view key, std::string_view why) {
  return "invalid args `" + std::string(key) + "` for command `" + call.name() +
         "`: " + std::string(why);
}

std::expected<TrayPtr, std::string> tray_arg(FacilityState& state, const Invocation& call) {
  auto rid = arg_rid(call, "rid");
  if (!rid) return std::unexpected(rid.error());
  return state.resources.get<Tray>(*rid);
}

// An optional image or menu resource id; null clears.
template <class T>
std::expected<std::shared_ptr<T>, std::string> optional_resource(FacilityState& state,
                                                                 const nlohmann::json& value,
                                                                 const Invocation& call,
                                                                 std::string_view key) {
  if (value.is_null()) return nullptr;
  std::optional<ResourceId> rid = as_rid(value);
  if (!rid) return std::unexpected(bad_args(call, key, "a resource id is required"));
  return state.resources.get<T>(*rid);
}

TrayPtr live_tray(FacilityState& state, std::string_view id) {
  std::lock_guard lock(state.mutex);
  auto it = state.trays.find(id);
  if (it == state.trays.end()) return nullptr;
  auto tray = std::dynamic_pointer_cast<Tray>(it->second.lock());
  if (!tray) state.trays.erase(it);
  return tray;
}

Reply tray_new(FacilityState& state, Invocation& call) {
  auto options_arg = arg_optional_json(call, "options");
  if (!options_arg) return std::unexpected(options_arg.error());
  const nlohmann::json options = options_arg->value_or(nlohmann::json::object());
  if (!options.is_object())
    return std::unexpected(bad_args(call, "options", "an object is required"));

  auto tray = std::make_shared<Tray>();
  auto text = [&](const char* key,
                  std::optional<std::string>& into) -> std::expected<void, std::string> {
    if (!options.contains(key) || options[key].is_null()) return {};
    if (!options[key].is_string())
      return std::unexpected(bad_args(call, key, "a string is required"));
    into = options[key].get<std::string>();
    return {};
  };
  auto flag = [&](const char* key, bool& into) -> std::expected<void, std::string> {
    if (!options.contains(key) || options[key].is_null()) return {};
    if (!options[key].is_boolean())
      return std::unexpected(bad_args(call, key, "a boolean is required"));
    into = options[key].get<bool>();
    return {};
  };
  std::optional<std::string> id;
  for (auto read :
       {text("id", id), text("title", tray->title), text("tooltip", tray->tooltip),
        text("tempDirPath", tray->temp_dir), flag("iconAsTemplate", tray->icon_as_template),
        flag("menuOnLeftClick", tray->menu_on_left_click)}) {
    if (!read) return std::unexpected(read.error());
  }
  auto icon =
      optional_resource<Image>(state, options.value("icon", nlohmann::json()), call, "icon");
  if (!icon) return std::unexpected(icon.error());
  tray->icon = *icon;
  auto menu =
      optional_resource<MenuNode>(state, options.value("menu", nlohmann::json()), call, "menu");
  if (!menu) return std::unexpected(menu.error());
  tray->menu = *menu;

  std::lock_guard lock(state.mutex);
  if (!id) id = "orvek-tray-" + std::to_string(state.next_menu_id++);
  if (auto it = state.trays.find(*id); it != state.trays.end() && !it->second.expired()) {
    return std::unexpected("a tray icon with the id `" + *id + "` already exists");
  }
  tray->id = *id;
  state.trays[*id] = tray;
  return nlohmann::json::array({state.resources.add(tray), *id});
}

Reply get_by_id(FacilityState& state, Invocation& call) {
  auto id = arg_string(call, "id");
  if (!id) return std::unexpected(id.error());
  TrayPtr tray = live_tray(state, *id);
  if (!tray) return nullptr;
  ResourceId rid = state.resources.id_of(tray.get());
  return rid ? nlohmann::json(rid) : nlohmann::json(nullptr);
}

Reply remove_by_id(FacilityState& state, Invocation& call) {
  auto id = arg_string(call, "id");
  if (!id) return std::unexpected(id.error());
  TrayPtr tray = live_tray(state, *id);
  if (!tray) return false;
  if (ResourceId rid = state.resources.id_of(tray.get())) state.resources.remove(rid);
  std::lock_guard lock(state.mutex);
  state.trays.erase(*id);
  return true;
}

// A setter that reads its argument, then changes the tray.
template <class Read, class Apply>
CommandHandler setter(Read read, Apply apply) {
  return [read, apply](FacilityState& state, Invocation& call) -> Reply {
    auto tray = tray_arg(state, call);
    if (!tray) return std::unexpected(tray.error());
    auto value = read(state, call);
    if (!value) return std::unexpected(value.error());
    apply(**tray, std::move(*value));
    return nullptr;
  };
}

auto optional_text(const char* key) {
  return [key](FacilityState&, const Invocation& call) { return arg_optional_string(call, key); };
}
auto boolean(const char* key) {
  return [key](FacilityState&, const Invocation& call) { return arg_bool(call, key); };
}
auto image(const char* key) {
  return [key](FacilityState& state,
               const Invocation& call) -> std::expected<std::shared_ptr<Image>, std::string> {
    auto value = arg_optional_json(call, key);
    if (!value) return std::unexpected(value.error());
    return optional_resource<Image>(state, value->value_or(nullptr), call, key);
  };
}

Reply set_icon_with_as_template(FacilityState& state, Invocation& call) {
  auto tray = tray_arg(state, call);
  if (!tray) return std::unexpected(tray.error());
  auto icon = image("icon")(state, call);
  if (!icon) return std::unexpected(icon.error());
  auto as_template = arg_bool(call, "asTemplate");
  if (!as_template) return std::unexpected(as_template.error());
  (*tray)->icon = *icon;
  (*tray)->icon_as_template = *as_template;
  return nullptr;
}

}  // namespace

void add_tray_commands(CommandTable& t) {
  t["tray|new"] = tray_new;
  t["tray|get_by_id"] = get_by_id;
  t["tray|remove_by_id"] = remove_by_id;
  t["tray|set_icon"] = setter(image("icon"), [](Tray& tray, auto v) { tray.icon = v; });
  t["tray|set_icon_as_template"] =
      setter(boolean("asTemplate"), [](Tray& tray, bool v) { tray.icon_as_template = v; });
  t["tray|set_icon_with_as_template"] = set_icon_with_as_template;
  t["tray|set_menu"] = setter(
      [](FacilityState& state,
         const Invocation& call) -> std::expected<std::shared_ptr<MenuNode>, std::string> {
        auto value = arg_optional_json(call, "menu");
        if (!value) return std::unexpected(value.error());
        return optional_resource<MenuNode>(state, value->value_or(nullptr), call, "menu");
      },
      [](Tray& tray, std::shared_ptr<MenuNode> v) { tray.menu = std::move(v); });
  t["tray|set_show_menu_on_left_click"] =
      setter(boolean("onLeft"), [](Tray& tray, bool v) { tray.menu_on_left_click = v; });
  t["tray|set_temp_dir_path"] = setter(
      optional_text("path"), [](Tray& tray, std::optional<std::string> v) { tray.temp_dir = v; });
  t["tray|set_title"] = setter(optional_text("title"),
                               [](Tray& tray, std::optional<std::string> v) { tray.title = v; });
  t["tray|set_tooltip"] = setter(
      optional_text("tooltip"), [](Tray& tray, std::optional<std::string> v) { tray.tooltip = v; });
  t["tray|set_visible"] = setter(boolean("visible"), [](Tray& tray, bool v) { tray.visible = v; });
}

}  // namespace orvek::platform::shell::facilities
