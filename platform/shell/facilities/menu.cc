/*
 * Maps menu kinds to the names pages use, searches menu trees and checks the text of keyboard
 * accelerators. The tree methods recurse through items, so they rely on a tree without cycles.
 * is_valid_accelerator splits its text at plus signs and leaves each part to is_modifier or
 * is_key.
 */
#include "platform/shell/facilities/menu.h"

#include <array>
#include <cctype>

namespace orvek::platform::shell::facilities {
namespace {

struct KindName {
  MenuKind kind;
  std::string_view name;
};
constexpr std::array<KindName, 6> kKinds = {{
    {MenuKind::kMenu, "Menu"},
    {MenuKind::kSubmenu, "Submenu"},
    {MenuKind::kItem, "MenuItem"},
    {MenuKind::kPredefined, "Predefined"},
    {MenuKind::kCheck, "Check"},
    {MenuKind::kIcon, "Icon"},
}};

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower needs a value in the unsigned char range, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool is_modifier(std::string_view token) {
  static constexpr std::string_view kModifiers[] = {
      "Ctrl",         "Control", "Shift",   "Alt",       "Option",           "Super",
      "Meta",         "Cmd",     "Command", "CmdOrCtrl", "CommandOrControl", "CmdOrControl",
      "CommandOrCtrl"};
  for (std::string_view m : kModifiers) {
    if (iequals(token, m)) return true;
  }
  return false;
}

bool is_key(std::string_view token) {
  if (token.size() == 1) return std::isgraph(static_cast<unsigned char>(token[0])) != 0;
  static constexpr std::string_view kKeys[] = {
      "Space", "Enter",  "Return", "Tab",     "Backspace", "Delete",    "Escape",
      "Esc",   "Insert", "Home",   "End",     "PageUp",    "PageDown",  "Up",
      "Down",  "Left",   "Right",  "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
      "Plus",  "Minus",  "Comma",  "Period"};
  for (std::string_view k : kKeys) {
    if (iequals(token, k)) return true;
  }
  // F1 to F24.
  if ((token[0] == 'F' || token[0] == 'f') && token.size() <= 3) {
    // At most two digits follow the letter. "F12" makes n 1 and then 12, while "F25" is read in
    // full and fails the range.
    int n = 0;
    for (char c : token.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 24;
  }
  return false;
}

}  // namespace

std::optional<MenuKind> menu_kind_from(std::string_view name) {
  for (const KindName& k : kKinds) {
    if (k.name == name) return k.kind;
  }
  return std::nullopt;
}

// A kind that is not in the table gets the name of a plain item.
std::string_view menu_kind_name(MenuKind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "MenuItem";
}

// Compares addresses, not ids, and a node counts as containing itself.
bool MenuNode::contains(const MenuNode* node) const {
  if (node == this) return true;
  for (const auto& item : items) {
    if (item->contains(node)) return true;
  }
  return false;
}

// Searches depth first, a parent before its children, so the first of several equal ids wins. self
// must be the pointer that holds this very node, as it is returned when the node's own id matches.
std::shared_ptr<MenuNode> MenuNode::find(std::string_view wanted,
                                         const std::shared_ptr<MenuNode>& self) {
  if (id == wanted) return self;
  for (const auto& item : items) {
    if (auto found = item->find(wanted, item)) return found;
  }
  return nullptr;
}

bool is_valid_accelerator(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    // Each part before a plus must be a modifier and the last one a key: "Ctrl+Shift+A" passes,
    // "A+Ctrl" fails at "A". In "Ctrl++" the second round starts at 5 and finds the plus there, at
    // the end, so it is the key itself.
    std::size_t plus = text.find('+', start);
    // A trailing "+" key: "Ctrl++".
    if (plus == text.size() - 1 && plus == start) return start > 0 && is_key("+");
    std::string_view token =
        text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    if (plus == std::string_view::npos) return is_key(token);
    if (!is_modifier(token)) return false;
    start = plus + 1;
  }
}

}  // namespace orvek::platform::shell::facilities
