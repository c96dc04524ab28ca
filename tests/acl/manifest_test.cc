/*
 * Checks the permissions made for the application's own commands and the set that joins them with
 * the framework's manifests. The names from app_commands() are the source: each gives one allow
 * and one deny permission, and the tests rebuild the expected identifiers from that list. The last
 * test looks at the keys of the combined set.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "manifest/permissions.h"

namespace orvek::manifest {
namespace {

namespace acl = platform::shell::acl;

struct IdentifierCase {
  std::string_view command;
  std::string_view allow;
  std::string_view deny;
};

// Every "_" becomes "-", not only the first.
constexpr IdentifierCase kIdentifiers[] = {
    {"orvek_signin_forget_here", "allow-orvek-signin-forget-here", "deny-orvek-signin-forget-here"},
    {"tts_speak", "allow-tts-speak", "deny-tts-speak"},
    {"ivra_devtools", "allow-ivra-devtools", "deny-ivra-devtools"},
    {"orvek_open_app_window", "allow-orvek-open-app-window", "deny-orvek-open-app-window"},
};

TEST(AppPermissionManifestTest, IdentifiersComeFromCommandNames) {
  const acl::PermissionManifest manifest = app_permission_manifest();
  for (const IdentifierCase& c : kIdentifiers) {
    SCOPED_TRACE(c.command);
    const auto allow = manifest.permissions.find(std::string(c.allow));
    const auto deny = manifest.permissions.find(std::string(c.deny));
    // Fatal, because the iterators are dereferenced below and end() must not be.
    ASSERT_NE(allow, manifest.permissions.end());
    ASSERT_NE(deny, manifest.permissions.end());
    EXPECT_EQ(allow->second.commands_allow, std::vector<std::string>{std::string(c.command)});
    EXPECT_EQ(deny->second.commands_deny, std::vector<std::string>{std::string(c.command)});
  }
}

TEST(AppPermissionManifestTest, FortyPlainPermissionsInByteOrderAndNoSets) {
  const acl::PermissionManifest manifest = app_permission_manifest();
  EXPECT_FALSE(manifest.default_set.has_value());
  EXPECT_TRUE(manifest.sets.empty());

  // All allow- permissions in command order, then all deny- ones in the same order.
  std::vector<std::string> expected;
  // Replacing "_" with "-" keeps the order of names made of lowercase letters and underscores,
  // since both characters sort before the letters. The allow block comes first because "a" sorts
  // before "d".
  for (std::string_view command : app_commands())
    expected.push_back(acl::allow_identifier(command));
  for (std::string_view command : app_commands()) expected.push_back(acl::deny_identifier(command));
  std::vector<std::string> seen;
  for (const auto& [identifier, permission] : manifest.permissions) {
    SCOPED_TRACE(identifier);
    seen.push_back(identifier);
    EXPECT_EQ(permission.identifier, identifier);
    EXPECT_EQ(identifier.find('_'), std::string::npos);
    EXPECT_FALSE(permission.description.has_value());
    // Each permission names its one command on its own side only.
    const bool is_allow = identifier.starts_with("allow-");
    EXPECT_EQ(permission.commands_allow.size(), is_allow ? 1u : 0u);
    EXPECT_EQ(permission.commands_deny.size(), is_allow ? 0u : 1u);
  }
  // Compares order as well as content; 20 commands with two permissions each give the 40 entries.
  EXPECT_EQ(seen, expected);
  ASSERT_EQ(seen.size(), 40u);
}

TEST(AppPermissionManifestTest, CommandsAreTwentyDistinctNamesInByteOrder) {
  const auto commands = app_commands();
  ASSERT_EQ(commands.size(), 20u);
  EXPECT_EQ(commands.front(), "ivra_devtools");
  EXPECT_EQ(commands.back(), "tts_stop");
  // Strictly less between neighbours proves the order and rules out duplicates in one pass.
  for (std::size_t i = 1; i < commands.size(); ++i) EXPECT_LT(commands[i - 1], commands[i]);
}

TEST(ManifestSetTest, ApplicationFirstThenTheFrameworkManifests) {
  const acl::ManifestSet set = permission_manifests();
  std::vector<std::string> keys;
  for (const auto& [key, manifest] : set) keys.push_back(key);
  // In byte order "_" (0x5F) comes before "c" (0x63), which puts "__app__" first, and "core"
  // precedes the longer keys that begin with it. One application key, "core" and nine facilities
  // make 11.
  const std::vector<std::string> expected = {
      "__app__",   "core",           "core:app",  "core:event",   "core:image", "core:menu",
      "core:path", "core:resources", "core:tray", "core:webview", "core:window"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(set.at("__app__").permissions.size(), 40u);
}

}  // namespace
}  // namespace orvek::manifest
