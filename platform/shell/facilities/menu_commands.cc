// The menu facility: a model of menus and items that pages build and change. Items answer as
// [rid, kind]. Showing a menu needs the backend's native menus (see the unsupported commands).
#include <algorithm>

#include "platform/shell/args.h"
#include "platform/shell/facilities/facility_state.h"
#include "platform/shell/facilities/menu.h"

namespace orvek::platform::shell::facilities {
namespace {

using NodePtr = std::shared_ptr<MenuNode>;

// The rid under which the table holds `node`; held anew when the page had released it.
ResourceId rid_of(FacilityState& state, const NodePtr& node) {
  // A zero rid from id_of means the table does not hold the node. A held node keeps the rid it
  // has, so the page sees one stable number for it instead of a new entry with every answer.
  if (ResourceId rid = state.resources.id_of(node.get())) return rid;
  return state.resources.add(node);
}

// Because of rid_of, building an answer can add a table entry: an item whose rid was released, or
// that never had one, gets one here.
nlohmann::json item_ref(FacilityState& state, const NodePtr& node) {
  return nlohmann::json::array({rid_of(state, node), menu_kind_name(node->kind)});
}

std::string bad_args(const Invocation& call, std::string_view key, std::string_view why) {
  return "invalid args `" + std::string(key) + "` for command `" + call.name() +
         "`: " + std::string(why);
}

// The default key names the node a command acts on; remove() passes "item" for its second node.
// The result shares ownership, so the node stays alive for the whole command.
std::expected<NodePtr, std::string> node_arg(FacilityState& state, const Invocation& call,
                                             std::string_view key = "rid") {
  auto rid = arg_rid(call, key);
  if (!rid) return std::unexpected(rid.error());
  return state.resources.get<MenuNode>(*rid);
}

// Every MenuNode has an `items` vector, whatever its kind, so this check is what keeps children
// out of plain items. Commands that read or change `items` of an existing node fetch it through
// here.
std::expected<NodePtr, std::string> container_arg(FacilityState& state, const Invocation& call) {
  auto node = node_arg(state, call);
  if (!node) return node;
  if (!(*node)->is_container()) {
    return std::unexpected(std::string("the resource is a menu item, not a menu or submenu"));
  }
  return node;
}

// A new item for `parent`: an item (not a whole menu) that does not hold `parent` itself.
std::expected<NodePtr, std::string> child_from(FacilityState& state, const Invocation& call,
                                               const nlohmann::json& ref, const NodePtr& parent) {
  // [rid, kind] as answered by this facility, or a bare rid.
  const nlohmann::json& rid = ref.is_array() && !ref.empty() ? ref[0] : ref;
  // [7, "Check"] and a bare 7 both lead to rid 7; the kind beside the rid is not read, since the
  // node itself knows its kind. An empty array is passed on as it is and has to be refused here.
  std::optional<ResourceId> id = as_rid(rid);
  if (!id) {
    return std::unexpected(bad_args(call, "items", "an item is a resource id or [rid, kind]"));
  }
  auto node = state.resources.get<MenuNode>(*id);
  if (!node) return node;
  if ((*node)->kind == MenuKind::kMenu) {
    return std::unexpected(std::string("a menu cannot be an item; use a submenu"));
  }
  // With File holding Recent, adding File to Recent is refused because File contains Recent;
  // adding File to itself fails the same way. A cycle would keep its nodes alive forever through
  // their shared pointers and give a walk down the tree no end.
  if ((*node)->contains(parent.get())) {
    return std::unexpected(std::string("a submenu cannot hold itself"));
  }
  return node;
}

// Collects the whole list before the caller touches the parent, so one bad reference among several
// leaves the menu as it was. The order of the page's array is kept.
std::expected<std::vector<NodePtr>, std::string> children_arg(FacilityState& state,
                                                              const Invocation& call,
                                                              const NodePtr& parent) {
  auto value = arg_optional_json(call, "items");
  if (!value) return std::unexpected(value.error());
  std::vector<NodePtr> out;
  // Absent items count as an empty list, not as an error; add_items() then inserts nothing and
  // succeeds.
  if (!*value) return out;
  if (!(*value)->is_array())
    return std::unexpected(bad_args(call, "items", "an array is required"));
  for (const nlohmann::json& ref : **value) {
    auto child = child_from(state, call, ref, parent);
    if (!child) return std::unexpected(child.error());
    out.push_back(std::move(*child));
  }
  return out;
}

// The default role texts of predefined items.
std::string predefined_text(std::string_view role) {
  struct Role {
    std::string_view role, text;
  };
  static constexpr Role kRoles[] = {
      {"Separator", ""},
      {"Copy", "Copy"},
      {"Cut", "Cut"},
      {"Paste", "Paste"},
      {"SelectAll", "Select All"},
      {"Undo", "Undo"},
      {"Redo", "Redo"},
      {"Minimize", "Minimize"},
      {"Maximize", "Maximize"},
      {"Fullscreen", "Toggle Full Screen"},
      {"Hide", "Hide"},
      {"HideOthers", "Hide Others"},
      {"ShowAll", "Show All"},
      {"CloseWindow", "Close Window"},
      {"Quit", "Quit"},
      {"About", "About"},
      {"Services", "Services"},
  };
  for (const Role& r : kRoles) {
    if (r.role == role) return std::string(r.text);
  }
  // An unknown role gives the same empty text as "Separator", so callers cannot tell the two apart
  // by this result alone.
  return {};
}

// "Separator" is tested by name because its text is empty. Any other role counts as known when it
// has a text, so a new role with an empty text in the table would need its own test here.
bool is_predefined_role(std::string_view role) {
  return role == "Separator" || !predefined_text(role).empty();
}

// The lock covers the shared counter and is released on return; the callers here do not hold
// state.mutex when they call. With the counter at 5 the id is "orvek-menu-5" and the next call
// gets 6.
std::string fresh_id(FacilityState& state) {
  std::lock_guard lock(state.mutex);
  return "orvek-menu-" + std::to_string(state.next_menu_id++);
}

// Fills a node from the options and enters it in the resource table as the very last step. Every
// error return before that just drops the node, so a failed call leaves no entry behind. The
// answer is [rid, id], not the [rid, kind] that item_ref() gives.
Reply menu_new(FacilityState& state, Invocation& call) {
  auto kind_name = arg_string(call, "kind");
  if (!kind_name) return std::unexpected(kind_name.error());
  auto kind = menu_kind_from(*kind_name);
  if (!kind) return std::unexpected("unknown menu kind `" + *kind_name + "`");
  auto options_arg = arg_optional_json(call, "options");
  if (!options_arg) return std::unexpected(options_arg.error());
  // Without options an empty object stands in, so the lookups below find nothing and the defaults
  // of MenuNode remain.
  const nlohmann::json options = options_arg->value_or(nlohmann::json::object());
  if (!options.is_object())
    return std::unexpected(bad_args(call, "options", "an object is required"));

  auto node = std::make_shared<MenuNode>();
  node->kind = *kind;
  auto read_string = [&](const char* key, std::string& into) -> std::expected<void, std::string> {
    // The contains() test has to come first: `options` is const, and operator[] on a const JSON
    // object must not be used with a missing key. A missing or null key leaves the field at its
    // default.
    if (!options.contains(key) || options[key].is_null()) return {};
    if (!options[key].is_string())
      return std::unexpected(bad_args(call, key, "a string is required"));
    into = options[key].get<std::string>();
    return {};
  };
  auto read_bool = [&](const char* key, bool& into) -> std::expected<void, std::string> {
    if (!options.contains(key) || options[key].is_null()) return {};
    if (!options[key].is_boolean())
      return std::unexpected(bad_args(call, key, "a boolean is required"));
    into = options[key].get<bool>();
    return {};
  };
  // The braces run all four reads before the loop starts, so later fields are filled even when an
  // earlier one fails. The loop then reports the first error in the order id, text, enabled,
  // checked.
  for (auto read : {read_string("id", node->id), read_string("text", node->text),
                    read_bool("enabled", node->enabled), read_bool("checked", node->checked)}) {
    if (!read) return std::unexpected(read.error());
  }
  if (options.contains("accelerator") && !options["accelerator"].is_null()) {
    // The type test guards the get<std::string>() after it, which throws for a value that is not a
    // string.
    if (!options["accelerator"].is_string() ||
        !is_valid_accelerator(options["accelerator"].get<std::string>())) {
      return std::unexpected(bad_args(call, "accelerator", "not a valid accelerator"));
    }
    node->accelerator = options["accelerator"].get<std::string>();
  }
  if (*kind == MenuKind::kPredefined) {
    std::string role;
    // A missing or non-string "item" leaves the role empty, and the role check below refuses that
    // with the same message as an unknown name.
    if (options.contains("item") && options["item"].is_string()) role = options["item"];
    if (!is_predefined_role(role)) {
      return std::unexpected(bad_args(call, "item", "a predefined item role is required"));
    }
    node->predefined = role;
    // A text from the page wins over the default: "SelectAll" without a text becomes "Select All".
    // A separator without one keeps its empty text.
    if (node->text.empty()) node->text = predefined_text(role);
  }
  // Other kinds ignore an "icon" option without an error. The node shares ownership of the image,
  // so the icon lasts even after the page releases the image's own rid.
  if (*kind == MenuKind::kIcon && options.contains("icon") && !options["icon"].is_null()) {
    std::optional<ResourceId> rid = as_rid(options["icon"]);
    if (!rid) return std::unexpected(bad_args(call, "icon", "an image resource id is required"));
    auto image = state.resources.get<Image>(*rid);
    if (!image) return std::unexpected(image.error());
    node->icon = *image;
  }
  // An empty id counts as none. The counter moves only when the page gave no id of its own.
  if (node->id.empty()) node->id = fresh_id(state);
  // Items given for a kind that holds none are ignored. For a menu or submenu, a null list is an
  // error here, unlike null for the options above.
  if (node->is_container() && options.contains("items")) {
    const nlohmann::json& list = options["items"];
    if (!list.is_array()) return std::unexpected(bad_args(call, "items", "an array is required"));
    for (const nlohmann::json& ref : list) {
      // This node is new and nothing refers to it yet, so no child can contain it; the call serves
      // for its other checks, such as refusing a whole menu as an item.
      auto child = child_from(state, call, ref, node);
      if (!child) return std::unexpected(child.error());
      node->items.push_back(std::move(*child));
    }
  }
  // The id is copied first because the next line moves `node` away before it reads the id;
  // node->id would then go through an empty pointer.
  const std::string id = node->id;
  return nlohmann::json::array({state.resources.add(std::move(node)), id});
}

// Builds a node for create_default() without entering it in the resource table. An empty text
// takes the default of the role, looked up through node->predefined because `role` has already
// been moved from. A menu with neither text nor role ends up with an empty text.
NodePtr make_node(FacilityState& state, MenuKind kind, std::string text, std::string role = "") {
  auto node = std::make_shared<MenuNode>();
  node->kind = kind;
  node->id = fresh_id(state);
  node->predefined = std::move(role);
  node->text = text.empty() ? predefined_text(node->predefined) : std::move(text);
  return node;
}

// A window menu bar as desktop programs on this platform carry one.
Reply create_default(FacilityState& state, Invocation& call) {
  // Each make_node() call takes one id, in order of creation. With the counter at 0 the menu gets
  // "orvek-menu-0", File 1, its two items 2 and 3, and Edit 4; the 20 nodes in all leave the
  // counter at 20.
  auto menu = make_node(state, MenuKind::kMenu, "");
  auto file = make_node(state, MenuKind::kSubmenu, "File");
  for (const char* role : {"CloseWindow", "Quit"}) {
    file->items.push_back(make_node(state, MenuKind::kPredefined, "", role));
  }
  auto edit = make_node(state, MenuKind::kSubmenu, "Edit");
  for (const char* role :
       {"Undo", "Redo", "Separator", "Cut", "Copy", "Paste", "Separator", "SelectAll"}) {
    edit->items.push_back(make_node(state, MenuKind::kPredefined, "", role));
  }
  auto view = make_node(state, MenuKind::kSubmenu, "View");
  view->items.push_back(make_node(state, MenuKind::kPredefined, "", "Fullscreen"));
  auto window = make_node(state, MenuKind::kSubmenu, "Window");
  for (const char* role : {"Minimize", "Maximize", "Separator", "CloseWindow"}) {
    window->items.push_back(make_node(state, MenuKind::kPredefined, "", role));
  }
  menu->items = {file, edit, view, window};
  (void)call;
  const std::string id = menu->id;
  // Only the top menu enters the table. The submenus and their items are held by their parents and
  // get a rid from rid_of() once a command such as items() or get() answers them.
  return nlohmann::json::array({state.resources.add(std::move(menu)), id});
}

enum class Where { kEnd, kStart, kAt };

// Reads and checks the menu, the children and the position before it changes anything, so an error
// leaves the list untouched. The new items stay together in the order given, for prepend as well:
// inserting [x, y] at 1 into [a, b] gives [a, x, y, b].
Reply add_items(FacilityState& state, Invocation& call, Where where) {
  auto menu = container_arg(state, call);
  if (!menu) return std::unexpected(menu.error());
  auto children = children_arg(state, call, *menu);
  if (!children) return std::unexpected(children.error());
  std::size_t at = where == Where::kStart ? 0 : (*menu)->items.size();
  if (where == Where::kAt) {
    auto position = arg_unsigned(call, "position");
    if (!position) return std::unexpected(position.error());
    // A position past the end appends: with three items, 10 becomes 3. Without the limit the
    // iterator below would lie outside the vector.
    at = std::min<std::size_t>(*position, (*menu)->items.size());
  }
  (*menu)->items.insert((*menu)->items.begin() + static_cast<std::ptrdiff_t>(at), children->begin(),
                        children->end());
  return nullptr;
}

Reply remove(FacilityState& state, Invocation& call) {
  auto menu = container_arg(state, call);
  if (!menu) return std::unexpected(menu.error());
  // A plain rid is tried first. When that fails, the array form gets its turn, and if it does not
  // apply, the error of this first attempt is the one answered.
  auto item = node_arg(state, call, "item");
  if (!item) {
    auto json = arg_optional_json(call, "item");
    // An item as this facility answers it: [rid, kind].
    if (json && *json && (*json)->is_array() && !(*json)->empty() && as_rid((**json)[0])) {
      item = state.resources.get<MenuNode>(*as_rid((**json)[0]));
    }
    if (!item) return std::unexpected(item.error());
  }
  auto& items = (*menu)->items;
  // Compares pointers, so it finds this very node and not another with the same id text. It looks
  // at direct children only and takes out the first match; an item deeper down counts as not in
  // this menu.
  auto it = std::find(items.begin(), items.end(), *item);
  if (it == items.end()) return std::unexpected(std::string("the item is not in this menu"));
  items.erase(it);
  return nullptr;
}

Reply remove_at(FacilityState& state, Invocation& call) {
  auto menu = container_arg(state, call);
  if (!menu) return std::unexpected(menu.error());
  auto position = arg_unsigned(call, "position");
  if (!position) return std::unexpected(position.error());
  auto& items = (*menu)->items;
  // A position past the end answers null and changes nothing. The test also keeps the indexing
  // below in range.
  if (*position >= items.size()) return nullptr;
  // The copy keeps the node alive through erase(), as the vector may be its last owner. item_ref()
  // can then put it back in the table so that the page can still use it.
  NodePtr removed = items[*position];
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(*position));
  return item_ref(state, removed);
}

Reply items(FacilityState& state, Invocation& call) {
  auto menu = container_arg(state, call);
  if (!menu) return std::unexpected(menu.error());
  nlohmann::json out = nlohmann::json::array();
  for (const NodePtr& item : (*menu)->items) out.push_back(item_ref(state, item));
  return out;
}

// Takes the children in order and finishes one child's subtree before the next, so the first match
// wins when ids repeat. The menu itself is not tested, and an id that is not found answers null,
// not an error.
Reply get(FacilityState& state, Invocation& call) {
  auto menu = container_arg(state, call);
  if (!menu) return std::unexpected(menu.error());
  auto id = arg_string(call, "id");
  if (!id) return std::unexpected(id.error());
  for (const NodePtr& item : (*menu)->items) {
    // The item is passed along as `self` because a node has only a raw pointer to itself, while
    // the result must share ownership when the item is the match.
    if (NodePtr found = item->find(*id, item)) return item_ref(state, found);
  }
  return nullptr;
}

// The rid is checked before the refusal, so a wrong one is reported as such. A valid menu still
// ends in an error; several commands share this handler and the name in the text tells them apart.
Reply needs_native_menus(FacilityState& state, Invocation& call) {
  auto menu = container_arg(state, call);
  if (!menu) return std::unexpected(menu.error());
  return std::unexpected(call.name() + ": native menus are not available in this shell");
}

// The macOS application menus have no counterpart here: accepted, with no effect.
Reply macos_only(FacilityState& state, Invocation& call) {
  // A rid that is not a menu or submenu is still an error, even though the command does nothing
  // with it.
  auto menu = container_arg(state, call);
  if (!menu) return std::unexpected(menu.error());
  return nullptr;
}

// Makes a handler that fetches the node and lets `get` read one field of it. `get` is captured by
// value because the handler outlives the call that builds it.
template <class Get>
CommandHandler read_item(Get get) {
  return [get](FacilityState& state, Invocation& call) -> Reply {
    auto node = node_arg(state, call);
    if (!node) return std::unexpected(node.error());
    return get(**node);
  };
}

// There is no kind check, so this works on menus and submenus as well as items. The old text stays
// when the argument is missing.
Reply set_text(FacilityState& state, Invocation& call) {
  auto node = node_arg(state, call);
  if (!node) return std::unexpected(node.error());
  auto text = arg_string(call, "text");
  if (!text) return std::unexpected(text.error());
  (*node)->text = *text;
  return nullptr;
}

Reply set_enabled(FacilityState& state, Invocation& call) {
  auto node = node_arg(state, call);
  if (!node) return std::unexpected(node.error());
  auto enabled = arg_bool(call, "enabled");
  if (!enabled) return std::unexpected(enabled.error());
  (*node)->enabled = *enabled;
  return nullptr;
}

// menu_new() stores "checked" for every kind, so the kind test is what keeps the flag of other
// items from being answered as if it meant something.
Reply is_checked(FacilityState& state, Invocation& call) {
  auto node = node_arg(state, call);
  if (!node) return std::unexpected(node.error());
  if ((*node)->kind != MenuKind::kCheck) {
    return std::unexpected(std::string("only a check item has a check mark"));
  }
  return (*node)->checked;
}

Reply set_checked(FacilityState& state, Invocation& call) {
  auto node = node_arg(state, call);
  if (!node) return std::unexpected(node.error());
  if ((*node)->kind != MenuKind::kCheck) {
    return std::unexpected(std::string("only a check item has a check mark"));
  }
  auto checked = arg_bool(call, "checked");
  if (!checked) return std::unexpected(checked.error());
  (*node)->checked = *checked;
  return nullptr;
}

// No accelerator clears the current one: the empty optional skips the validity check and is
// assigned as it is. An invalid text leaves the old value in place.
Reply set_accelerator(FacilityState& state, Invocation& call) {
  auto node = node_arg(state, call);
  if (!node) return std::unexpected(node.error());
  auto accelerator = arg_optional_string(call, "accelerator");
  if (!accelerator) return std::unexpected(accelerator.error());
  if (*accelerator && !is_valid_accelerator(**accelerator)) {
    return std::unexpected("invalid accelerator `" + **accelerator + "`");
  }
  (*node)->accelerator = *accelerator;
  return nullptr;
}

Reply set_icon(FacilityState& state, Invocation& call) {
  auto node = node_arg(state, call);
  if (!node) return std::unexpected(node.error());
  if ((*node)->kind != MenuKind::kIcon) {
    return std::unexpected(std::string("only an icon item has an icon"));
  }
  auto icon = arg_optional_unsigned(call, "icon");
  if (!icon) return std::unexpected(icon.error());
  // No icon given removes the current one; the image is freed if this node was its last owner.
  if (!*icon) {
    (*node)->icon = nullptr;
    return nullptr;
  }
  std::optional<ResourceId> rid = as_rid(**icon);
  if (!rid) return std::unexpected(ResourceTable::missing_text(0));
  // The node changes only after the image is found, so a failed lookup keeps the old icon.
  auto image = state.resources.get<Image>(*rid);
  if (!image) return std::unexpected(image.error());
  (*node)->icon = *image;
  return nullptr;
}

}  // namespace

// Append, prepend and insert share add_items() and differ only in the place they pass. The names
// must match what pages send, since a handler is found by this text.
void add_menu_commands(CommandTable& t) {
  t["menu|new"] = menu_new;
  t["menu|create_default"] = create_default;
  t["menu|append"] = [](FacilityState& s, Invocation& c) { return add_items(s, c, Where::kEnd); };
  t["menu|prepend"] = [](FacilityState& s, Invocation& c) {
    return add_items(s, c, Where::kStart);
  };
  t["menu|insert"] = [](FacilityState& s, Invocation& c) { return add_items(s, c, Where::kAt); };
  t["menu|remove"] = remove;
  t["menu|remove_at"] = remove_at;
  t["menu|items"] = items;
  t["menu|get"] = get;
  t["menu|popup"] = needs_native_menus;
  t["menu|set_as_app_menu"] = needs_native_menus;
  t["menu|set_as_window_menu"] = needs_native_menus;
  t["menu|set_as_windows_menu_for_nsapp"] = macos_only;
  t["menu|set_as_help_menu_for_nsapp"] = macos_only;
  t["menu|text"] = read_item([](const MenuNode& n) -> Reply { return n.text; });
  t["menu|set_text"] = set_text;
  t["menu|is_enabled"] = read_item([](const MenuNode& n) -> Reply { return n.enabled; });
  t["menu|set_enabled"] = set_enabled;
  t["menu|is_checked"] = is_checked;
  t["menu|set_checked"] = set_checked;
  t["menu|set_accelerator"] = set_accelerator;
  t["menu|set_icon"] = set_icon;
}

}  // namespace orvek::platform::shell::facilities
