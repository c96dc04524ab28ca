#include "manifest/capability.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "build_settings.h"
#include "manifest/permissions.h"
#include "platform/shell/acl/resolve.h"
#include "platform/shell/facilities/facility_commands.h"

namespace orvek::manifest {
namespace {

namespace acl = platform::shell::acl;
namespace facilities = platform::shell::facilities;

std::vector<std::string> glob_texts(const std::vector<std::shared_ptr<const acl::GlobPattern>>& v) {
  std::vector<std::string> out;
  for (const auto& glob : v) out.push_back(glob->text());
  return out;
}

TEST(ResolveCapabilityTest, AllowedMapHoldsTheAppCommandsAndTheOpenFacilityCommands) {
  const acl::ResolvedCapability resolved = resolve_capability();
  EXPECT_TRUE(resolved.denied_commands.empty());
  EXPECT_TRUE(resolved.command_scopes.empty());
  EXPECT_TRUE(resolved.global_scopes.empty());

  std::set<std::string> expected(app_commands().begin(), app_commands().end());
  for (const auto& facility : facilities::core_facilities()) {
    for (const auto& command : facility.commands) {
      if (command.access == facilities::Access::kOpen) expected.insert(std::string(command.name));
    }
  }
  std::vector<std::string> names;
  for (const auto& [name, rules] : resolved.allowed_commands) names.push_back(name);
  ASSERT_EQ(names.size(), 112u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
  // Byte-wise order: a prefix before its extensions, "_" (0x5f) after upper case and digits.
  for (std::size_t i = 1; i < names.size(); ++i) {
    EXPECT_LT(std::string_view(names[i - 1]).compare(names[i]), 0);
  }
  EXPECT_LT(names.begin()->compare("orvek_signin_forget"), 0);
  const auto forget = std::find(names.begin(), names.end(), "orvek_signin_forget");
  ASSERT_NE(forget, names.end());
  EXPECT_EQ(*(forget + 1), "orvek_signin_forget_here");

  // Of the application's commands, ivra_devtools comes first and tts_stop last.
  std::vector<std::string> app_order;
  for (const std::string& name : names) {
    if (!facilities::has_facility_prefix(name)) app_order.push_back(name);
  }
  ASSERT_EQ(app_order.size(), 20u);
  EXPECT_EQ(app_order.front(), "ivra_devtools");
  EXPECT_EQ(app_order.back(), "tts_stop");
}

TEST(ResolveCapabilityTest, EveryCommandHasTheSameFourRules) {
  const acl::ResolvedCapability resolved = resolve_capability();
  const std::vector<std::string> windows = {"main", "orvek-muldra-*", "private-*"};
  const std::array<std::string, 3> remote = {"https://" + std::string(build::kWebHost),
                                             "https://" + std::string(build::kSecondHost),
                                             "https://*." + std::string(build::kMakerDomain)};
  for (const auto& [name, rules] : resolved.allowed_commands) {
    SCOPED_TRACE(name);
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<acl::LocalContext>(rules[0].context));
    for (std::size_t i = 1; i < 4; ++i) {
      const auto* context = std::get_if<acl::RemoteContext>(&rules[i].context);
      ASSERT_NE(context, nullptr);
      EXPECT_EQ(context->pattern_text, remote[i - 1]);
      ASSERT_NE(context->pattern, nullptr);
    }
    for (const acl::CommandRule& rule : rules) {
      EXPECT_EQ(glob_texts(rule.windows), windows);
      EXPECT_TRUE(rule.webviews.empty());
      EXPECT_FALSE(rule.scope.has_value());
    }
  }
}

// The resolver on small manifests: references through sets, deny lists and
// broken references.
class ResolverTest : public testing::Test {
 protected:
  void SetUp() override {
    acl::PermissionManifest app;
    for (std::string_view command : {"alpha", "beta"}) {
      auto allow = acl::allow_permission(command, command);
      auto deny = acl::deny_permission(command, command);
      app.permissions.emplace(allow.identifier, allow);
      app.permissions.emplace(deny.identifier, deny);
    }
    app.sets.emplace("both", acl::PermissionSet{.identifier = "both",
                                                .permissions = {"allow-alpha", "allow-beta"}});
    manifests_.emplace(std::string(acl::kAppManifestKey), std::move(app));

    acl::PermissionManifest tool;
    tool.permissions.emplace("allow-run", acl::allow_permission("run", "tool:run"));
    tool.permissions.emplace("allow-stop", acl::allow_permission("stop", "tool:stop"));
    tool.default_set = acl::PermissionSet{.identifier = "default", .permissions = {"allow-run"}};
    manifests_.emplace("core:tool", std::move(tool));
    acl::PermissionManifest core;
    core.default_set =
        acl::PermissionSet{.identifier = "default", .permissions = {"core:tool:default"}};
    manifests_.emplace("core", std::move(core));
  }

  acl::Capability capability(std::vector<std::string> permissions) const {
    return acl::Capability{.identifier = "test",
                           .windows = {"w"},
                           .local = false,
                           .remote_urls = {},
                           .permissions = std::move(permissions)};
  }

  std::expected<acl::ResolvedCapability, acl::ResolveError> resolve(
      std::vector<std::string> permissions) const {
    const std::array<acl::Capability, 1> caps = {capability(std::move(permissions))};
    return acl::resolve(caps, manifests_);
  }

  acl::ManifestSet manifests_;
};

std::vector<std::string> keys(const std::map<std::string, std::vector<acl::CommandRule>>& map) {
  std::vector<std::string> out;
  for (const auto& [name, rules] : map) out.push_back(name);
  return out;
}

TEST_F(ResolverTest, NestedDefaultSetsAndNamedSetsExpandToTheirCommands) {
  auto resolved = resolve({"core:default", "both", "deny-beta"});
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message;
  EXPECT_EQ(keys(resolved->allowed_commands),
            (std::vector<std::string>{"alpha", "beta", "tool:run"}));
  EXPECT_EQ(keys(resolved->denied_commands), (std::vector<std::string>{"beta"}));
  // No local context and no URL pattern: nothing to admit from.
  EXPECT_TRUE(resolved->allowed_commands.at("alpha").empty());
}

TEST_F(ResolverTest, BrokenReferencesAndPatternsAreErrors) {
  struct Case {
    std::vector<std::string> permissions;
    std::string_view mentions;
  };
  const Case cases[] = {
      {{"allow-gamma"}, "allow-gamma"},
      {{"nowhere:allow-run"}, "nowhere"},
      {{"core:tool:allow-jump"}, "core:tool:allow-jump"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mentions));
    auto resolved = resolve(c.permissions);
    ASSERT_FALSE(resolved.has_value());
    EXPECT_NE(resolved.error().message.find(c.mentions), std::string::npos)
        << resolved.error().message;
  }

  auto bad_glob = capability({"allow-alpha"});
  bad_glob.windows = {"main["};
  EXPECT_FALSE(acl::resolve(std::array{bad_glob}, manifests_).has_value());
  auto bad_url = capability({"allow-alpha"});
  bad_url.remote_urls = {"https://example.com/("};
  EXPECT_FALSE(acl::resolve(std::array{bad_url}, manifests_).has_value());
}

TEST_F(ResolverTest, ASetThatContainsItselfIsAnErrorNotALoop) {
  manifests_.at("__app__").sets.emplace(
      "loop", acl::PermissionSet{.identifier = "loop", .permissions = {"loop"}});
  auto resolved = resolve({"loop"});
  ASSERT_FALSE(resolved.has_value());
  EXPECT_NE(resolved.error().message.find("deep"), std::string::npos);
}

}  // namespace
}  // namespace orvek::manifest
