// Menus and menu items that pages hold as resources. Internal to the facilities.
//
// Thread rule: menu nodes are touched on the event-loop thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/facilities/facility_state.h"
#include "platform/shell/facilities/image.h"

namespace orvek::platform::shell::facilities {

enum class MenuKind { kMenu, kSubmenu, kItem, kPredefined, kCheck, kIcon };

// "Menu", "Submenu", "MenuItem", "Predefined", "Check", "Icon"; nothing for other names.
std::optional<MenuKind> menu_kind_from(std::string_view name);
std::string_view menu_kind_name(MenuKind kind);

struct MenuNode : Resource {
  MenuKind kind = MenuKind::kItem;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;  // Check items only
  std::optional<std::string> accelerator;
  std::shared_ptr<Image> icon;                   // Icon items only
  std::string predefined;                        // the built-in role of a Predefined item
  std::vector<std::shared_ptr<MenuNode>> items;  // Menu and Submenu only

  std::string_view type_name() const override { return "menu"; }
  bool is_container() const { return kind == MenuKind::kMenu || kind == MenuKind::kSubmenu; }
  // True when `node` is this node or lies anywhere below it.
  bool contains(const MenuNode* node) const;
  // The node with `id` at or below this one.
  std::shared_ptr<MenuNode> find(std::string_view wanted, const std::shared_ptr<MenuNode>& self);
};

// "CmdOrCtrl+Shift+K": modifiers joined by "+" and one key last.
bool is_valid_accelerator(std::string_view text);

}  // namespace orvek::platform::shell::facilities
