/*
 * Holds the facility commands as constant tables and searches them. Each facility has an array of
 * full command names with their access, and kFacilities pairs each array with the key that
 * prefixes its names. core_facilities hands the whole list to code that walks it, such as the
 * manifest builder, while find_facility_command splits a name at its first bar, picks the facility
 * by key and then compares full names. The data is constexpr, so there is no set-up order and no
 * locking, and the spans, views and pointers handed out stay valid for the whole run.
 */
#include "platform/shell/facilities/facility_commands.h"

#include <array>

namespace orvek::platform::shell::facilities {
namespace {

// Short names for the two access values, so that a row needs only its name and one word. A kOpen
// row puts the command's allow permission into the facility's default set; a kClosed row still
// gets an allow and a deny permission but stays out of that set.
constexpr Access kOpen = Access::kOpen;
constexpr Access kClosed = Access::kClosed;

// One command per line, so the table reads as a list.
// clang-format off
constexpr FacilityCommand kApp[] = {
    // Reading what the application is.
    {"app|name", kOpen},
    {"app|version", kOpen},
    {"app|identifier", kOpen},
    {"app|bundle_type", kOpen},
    {"app|framework_version", kOpen},
    {"app|supports_multiple_windows", kOpen},
    // The facility's own events.
    {"app|register_listener", kOpen},
    {"app|remove_listener", kOpen},
    // Changing the whole application.
    {"app|hide", kClosed},
    {"app|show", kClosed},
    {"app|default_window_icon", kClosed},
    {"app|data_store_identifiers", kClosed},
    {"app|remove_data_store", kClosed},
    {"app|set_theme", kClosed},
    {"app|set_dock_visibility", kClosed},
};

// All four rows are open, so the default set of this facility names an allow permission for each
// of its commands.
constexpr FacilityCommand kEvent[] = {
    {"event|emit", kOpen},
    {"event|emit_to", kOpen},
    {"event|listen", kOpen},
    {"event|unlisten", kOpen},
};

// The spelling has to match the keys that add_image_commands registers, since handlers are looked
// up by the same full text.
constexpr FacilityCommand kImage[] = {
    {"image|new", kOpen},  // raw RGBA pixels with a width and a height
    {"image|from_bytes", kOpen},  // encoded image data
    {"image|from_path", kOpen},
    {"image|rgba", kOpen},
    {"image|size", kOpen},
};

// Row order carries through: facility_manifest lists the allow permissions of the open rows in the
// default set in the order they stand here.
constexpr FacilityCommand kMenu[] = {
    // Creating.
    {"menu|new", kOpen},  // a menu or a menu item of the given kind
    {"menu|create_default", kOpen},
    // Adding and removing items.
    {"menu|append", kOpen},
    {"menu|prepend", kOpen},
    {"menu|insert", kOpen},
    {"menu|remove", kOpen},
    {"menu|remove_at", kOpen},
    // Looking items up.
    {"menu|items", kOpen},
    {"menu|get", kOpen},
    // Showing and installing.
    {"menu|popup", kOpen},
    {"menu|set_as_app_menu", kOpen},
    {"menu|set_as_window_menu", kOpen},
    {"menu|set_as_windows_menu_for_nsapp", kOpen},
    {"menu|set_as_help_menu_for_nsapp", kOpen},
    // Item properties.
    {"menu|text", kOpen},
    {"menu|set_text", kOpen},
    {"menu|is_enabled", kOpen},
    {"menu|set_enabled", kOpen},
    {"menu|is_checked", kOpen},
    {"menu|set_checked", kOpen},
    {"menu|set_accelerator", kOpen},
    {"menu|set_icon", kOpen},
};

// Each name must begin with the key from kFacilities plus a bar, because the manifest builder cuts
// off that many characters: five here, which leaves "join" of "path|join".
constexpr FacilityCommand kPath[] = {
    {"path|resolve_directory", kOpen},
    {"path|resolve", kOpen},
    {"path|normalize", kOpen},
    {"path|join", kOpen},
    {"path|dirname", kOpen},
    {"path|extname", kOpen},
    {"path|basename", kOpen},
    {"path|is_absolute", kOpen},
};

// One command is enough for every kind of resource, as images, menus and tray icons share one id
// table.
constexpr FacilityCommand kResources[] = {
    {"resources|close", kOpen},
};

constexpr FacilityCommand kTray[] = {
    {"tray|new", kOpen},
    {"tray|get_by_id", kOpen},
    {"tray|remove_by_id", kOpen},
    {"tray|set_icon", kOpen},
    {"tray|set_icon_as_template", kOpen},
    {"tray|set_icon_with_as_template", kOpen},
    {"tray|set_menu", kOpen},
    {"tray|set_show_menu_on_left_click", kOpen},
    {"tray|set_temp_dir_path", kOpen},
    {"tray|set_title", kOpen},
    {"tray|set_tooltip", kOpen},
    {"tray|set_visible", kOpen},
};

// Four rows are open and the rest closed. Changing the access of a row changes what the default
// set grants, with no edit needed in the manifest code.
constexpr FacilityCommand kWebview[] = {
    // Reading.
    {"webview|get_all", kOpen},
    {"webview|position", kOpen},
    {"webview|size", kOpen},
    {"webview|internal_toggle_devtools", kOpen},
    // Creating, changing and closing.
    {"webview|create", kClosed},
    {"webview|create_window", kClosed},
    {"webview|close", kClosed},
    {"webview|hide", kClosed},
    {"webview|show", kClosed},
    {"webview|set_focus", kClosed},
    {"webview|set_position", kClosed},
    {"webview|set_size", kClosed},
    {"webview|reparent", kClosed},
    {"webview|set_auto_resize", kClosed},
    {"webview|set_background_color", kClosed},
    {"webview|set_zoom", kClosed},
    {"webview|print", kClosed},
    {"webview|clear_all_browsing_data", kClosed},
};

// Access belongs to the exact name, not to the effect: "window|internal_toggle_maximize" is open
// while "window|toggle_maximize" is closed, and each has its own pair of permissions.
constexpr FacilityCommand kWindow[] = {
    // Queries.
    {"window|get_all", kOpen},
    {"window|scale_factor", kOpen},
    {"window|inner_position", kOpen},
    {"window|outer_position", kOpen},
    {"window|inner_size", kOpen},
    {"window|outer_size", kOpen},
    {"window|is_fullscreen", kOpen},
    {"window|is_minimized", kOpen},
    {"window|is_maximized", kOpen},
    {"window|is_focused", kOpen},
    {"window|is_decorated", kOpen},
    {"window|is_resizable", kOpen},
    {"window|is_maximizable", kOpen},
    {"window|is_minimizable", kOpen},
    {"window|is_closable", kOpen},
    {"window|is_visible", kOpen},
    {"window|is_enabled", kOpen},
    {"window|is_always_on_top", kOpen},
    {"window|title", kOpen},
    {"window|theme", kOpen},
    {"window|current_monitor", kOpen},
    {"window|primary_monitor", kOpen},
    {"window|monitor_from_point", kOpen},
    {"window|available_monitors", kOpen},
    {"window|cursor_position", kOpen},
    {"window|activity_name", kOpen},
    {"window|scene_identifier", kOpen},
    // The framework's own toggle, used by its title-bar handling.
    {"window|internal_toggle_maximize", kOpen},
    // Life cycle and state changes.
    {"window|create", kClosed},
    {"window|show", kClosed},
    {"window|hide", kClosed},
    {"window|close", kClosed},
    {"window|destroy", kClosed},
    {"window|maximize", kClosed},
    {"window|unmaximize", kClosed},
    {"window|minimize", kClosed},
    {"window|unminimize", kClosed},
    {"window|toggle_maximize", kClosed},
    {"window|center", kClosed},
    {"window|request_user_attention", kClosed},
    {"window|start_dragging", kClosed},
    {"window|start_resize_dragging", kClosed},
    // Property setters.
    {"window|set_always_on_top", kClosed},
    {"window|set_always_on_bottom", kClosed},
    {"window|set_background_color", kClosed},
    {"window|set_badge_count", kClosed},
    {"window|set_badge_label", kClosed},
    {"window|set_closable", kClosed},
    {"window|set_content_protected", kClosed},
    {"window|set_cursor_grab", kClosed},
    {"window|set_cursor_icon", kClosed},
    {"window|set_cursor_position", kClosed},
    {"window|set_cursor_visible", kClosed},
    {"window|set_decorations", kClosed},
    {"window|set_effects", kClosed},
    {"window|set_enabled", kClosed},
    {"window|set_focus", kClosed},
    {"window|set_focusable", kClosed},
    {"window|set_fullscreen", kClosed},
    {"window|set_simple_fullscreen", kClosed},
    {"window|set_icon", kClosed},
    {"window|set_ignore_cursor_events", kClosed},
    {"window|set_max_size", kClosed},
    {"window|set_min_size", kClosed},
    {"window|set_size_constraints", kClosed},
    {"window|set_maximizable", kClosed},
    {"window|set_minimizable", kClosed},
    {"window|set_overlay_icon", kClosed},
    {"window|set_position", kClosed},
    {"window|set_progress_bar", kClosed},
    {"window|set_resizable", kClosed},
    {"window|set_shadow", kClosed},
    {"window|set_size", kClosed},
    {"window|set_skip_taskbar", kClosed},
    {"window|set_theme", kClosed},
    {"window|set_title", kClosed},
    {"window|set_title_bar_style", kClosed},
    {"window|set_visible_on_all_workspaces", kClosed},
};
// clang-format on

constexpr std::array<Facility, 9> kFacilities = {{
    {"app", kApp},
    {"event", kEvent},
    {"image", kImage},
    {"menu", kMenu},
    {"path", kPath},
    {"resources", kResources},
    {"tray", kTray},
    {"webview", kWebview},
    {"window", kWindow},
}};

}  // namespace

std::span<const Facility> core_facilities() { return kFacilities; }

// The result points into the constant tables, so callers neither free it nor need to copy it. For
// "window|show" the key is "window", the scan skips eight facilities and then finds the closed row
// in kWindow.
const FacilityCommand* find_facility_command(std::string_view name) {
  const auto bar = name.find('|');
  // A name without a bar cannot be in the tables, as every row has one.
  if (bar == std::string_view::npos) return nullptr;
  // Only the first bar counts: "window|a|b" gives the key "window" and then fails the comparison
  // of full names.
  const std::string_view key = name.substr(0, bar);
  for (const Facility& facility : kFacilities) {
    if (facility.key != key) continue;
    for (const FacilityCommand& command : facility.commands) {
      // Rows hold the full name, prefix included, so the whole argument is compared and not just
      // the part after the bar. The match is exact, including case.
      if (command.name == name) return &command;
    }
    // Keys in kFacilities are unique, so no later facility could hold the name. This is the way
    // out for a known facility with an unknown command, such as "window|" with nothing after the
    // bar.
    return nullptr;
  }
  return nullptr;
}

// Tests for a bar alone and does not consult the tables: "other|thing" is true here although
// find_facility_command returns null for it.
bool has_facility_prefix(std::string_view name) { return name.find('|') != std::string_view::npos; }

}  // namespace orvek::platform::shell::facilities
