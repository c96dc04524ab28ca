/*
 * Checks the table of facility commands and the permission manifests built from it. Three tests
 * read the table directly, for its totals, the spelling and lookup of names, and the access of
 * chosen commands. The last one fills a ManifestSet through add_core_manifests() and walks the
 * same table beside it, so each command has to appear as one allow and one deny permission. A
 * command added to the table therefore changes the expected figures in both halves.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/facilities/facility_commands.h"
#include "platform/shell/facilities/facility_manifests.h"
#include "platform/shell/invocation.h"

namespace orvek::platform::shell::facilities {
namespace {

// The closed commands are the difference between the two figures, as in 15 - 8 = 7 for app.
struct FacilityCount {
  std::string_view key;
  std::size_t open;
  std::size_t all;
};

// Entries are paired with core_facilities() by position, so both must keep the same order.
constexpr FacilityCount kCounts[] = {
    {"app", 8, 15},      {"event", 4, 4},  {"image", 5, 5},    {"menu", 22, 22},   {"path", 8, 8},
    {"resources", 1, 1}, {"tray", 12, 12}, {"webview", 4, 18}, {"window", 28, 78},
};

TEST(FacilityCommandsTest, NineFacilitiesWithTheirOpenAndClosedCounts) {
  const auto facilities = core_facilities();
  // Fatal, because the loop indexes kCounts by facility position and a longer table would read
  // past its end.
  ASSERT_EQ(facilities.size(), std::size(kCounts));
  std::size_t open_total = 0;
  std::size_t all_total = 0;
  for (std::size_t i = 0; i < facilities.size(); ++i) {
    SCOPED_TRACE(kCounts[i].key);
    EXPECT_EQ(facilities[i].key, kCounts[i].key);
    std::size_t open = 0;
    for (const FacilityCommand& command : facilities[i].commands) {
      open += command.access == Access::kOpen ? 1 : 0;
    }
    EXPECT_EQ(open, kCounts[i].open);
    EXPECT_EQ(facilities[i].commands.size(), kCounts[i].all);
    open_total += open;
    all_total += facilities[i].commands.size();
  }
  EXPECT_EQ(open_total, 92u);
  EXPECT_EQ(all_total, 163u);
}

TEST(FacilityCommandsTest, NamesAreUniqueSnakeCaseUnderTheirFacilityPrefix) {
  std::set<std::string_view> names;
  for (const Facility& facility : core_facilities()) {
    for (const FacilityCommand& command : facility.commands) {
      SCOPED_TRACE(command.name);
      EXPECT_TRUE(names.insert(command.name).second) << "duplicate";
      // Fatal, since the substr below throws when its start lies beyond the end of the name.
      ASSERT_TRUE(command.name.starts_with(std::string(facility.key) + "|"));
      const std::string_view rest = command.name.substr(facility.key.size() + 1);
      // front() and back() below are undefined on an empty view.
      ASSERT_FALSE(rest.empty());
      for (char c : rest) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << c;
      EXPECT_NE(rest.front(), '_');
      EXPECT_NE(rest.back(), '_');
      // Compares addresses, so the lookup has to return the table's own element and not a copy.
      EXPECT_EQ(find_facility_command(command.name), &command);
      EXPECT_TRUE(has_facility_prefix(command.name));
    }
  }
  // Lookup takes the whole name exactly: a bare prefix, a trailing space and a name without a
  // facility all miss.
  EXPECT_EQ(find_facility_command("window|"), nullptr);
  EXPECT_EQ(find_facility_command("window|inner_size "), nullptr);
  EXPECT_EQ(find_facility_command("tts_stop"), nullptr);
  EXPECT_FALSE(has_facility_prefix("tts_stop"));
}

// Reading a window is open; changing, creating or closing one is not.
TEST(FacilityCommandsTest, RolesLandOnTheRightSide) {
  struct Case {
    std::string_view name;
    Access access;
  };
  // Access belongs to the single command and can't be worked out from its verb:
  // internal_toggle_maximize is open while toggle_maximize is closed, and resources|close is open
  // while window|close is closed.
  constexpr Case kCases[] = {
      {"window|inner_size", Access::kOpen},
      {"window|title", Access::kOpen},
      {"window|is_maximized", Access::kOpen},
      {"window|internal_toggle_maximize", Access::kOpen},
      {"window|toggle_maximize", Access::kClosed},
      {"window|maximize", Access::kClosed},
      {"window|unmaximize", Access::kClosed},
      {"window|minimize", Access::kClosed},
      {"window|close", Access::kClosed},
      {"window|set_title", Access::kClosed},
      {"webview|internal_toggle_devtools", Access::kOpen},
      {"webview|create", Access::kClosed},
      {"webview|create_window", Access::kClosed},
      {"webview|clear_all_browsing_data", Access::kClosed},
      {"app|version", Access::kOpen},
      {"app|default_window_icon", Access::kClosed},
      {"event|listen", Access::kOpen},
      {"tray|new", Access::kOpen},
      {"resources|close", Access::kOpen},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const FacilityCommand* command = find_facility_command(c.name);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->access, c.access);
  }
}

TEST(FacilityManifestsTest, TwoPermissionsPerCommandAndDefaultsOfTheOpenOnes) {
  acl::ManifestSet set;
  add_core_manifests(set);
  // Each figure is twice the facility's command count, as in 2 * 15 = 30 for core:app.
  const std::map<std::string, std::size_t> permission_counts = {
      {"core:app", 30},  {"core:event", 8},    {"core:image", 10},
      {"core:menu", 44}, {"core:path", 16},    {"core:resources", 2},
      {"core:tray", 24}, {"core:webview", 36}, {"core:window", 156}};
  std::size_t total = 0;
  for (const Facility& facility : core_facilities()) {
    const std::string key = manifest_key(facility.key);
    SCOPED_TRACE(key);
    ASSERT_TRUE(set.contains(key));
    const acl::PermissionManifest& manifest = set.at(key);
    EXPECT_EQ(manifest.permissions.size(), permission_counts.at(key));
    total += manifest.permissions.size();
    ASSERT_TRUE(manifest.default_set.has_value());
    std::vector<std::string> expected_default;
    for (const FacilityCommand& command : facility.commands) {
      // Identifiers are made from the name without its prefix, while the permission's command list
      // keeps the full name. For "window|inner_size" the cut is at 6 + 1 = 7, which leaves
      // "inner_size".
      const std::string_view short_name = command.name.substr(facility.key.size() + 1);
      const acl::Permission& allow = manifest.permissions.at(acl::allow_identifier(short_name));
      const acl::Permission& deny = manifest.permissions.at(acl::deny_identifier(short_name));
      EXPECT_EQ(allow.commands_allow, std::vector<std::string>{std::string(command.name)});
      EXPECT_TRUE(allow.commands_deny.empty());
      EXPECT_EQ(deny.commands_deny, std::vector<std::string>{std::string(command.name)});
      EXPECT_TRUE(deny.commands_allow.empty());
      if (command.access == Access::kOpen) expected_default.push_back(allow.identifier);
    }
    // Vectors compare in order, so the default set has to list the open commands in table order,
    // without the closed ones.
    EXPECT_EQ(manifest.default_set->permissions, expected_default);
  }
  EXPECT_EQ(total, 326u);

  ASSERT_TRUE(set.contains("core"));
  const acl::PermissionManifest& core = set.at("core");
  // The "core" manifest has no permissions of its own; its default set refers to the default sets
  // of the nine facilities, in an order that differs from the table's.
  EXPECT_TRUE(core.permissions.empty());
  ASSERT_TRUE(core.default_set.has_value());
  const std::vector<std::string> gathering = {
      "core:path:default",      "core:event:default", "core:window:default",
      "core:webview:default",   "core:app:default",   "core:image:default",
      "core:resources:default", "core:menu:default",  "core:tray:default"};
  EXPECT_EQ(core.default_set->permissions, gathering);
}

}  // namespace
}  // namespace orvek::platform::shell::facilities
