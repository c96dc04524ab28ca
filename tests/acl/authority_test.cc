#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "build_settings.h"
#include "manifest/capability.h"
#include "platform/shell/acl/acl_authority.h"
#include "platform/shell/acl/resolve.h"

namespace orvek::platform::shell::acl {
namespace {

const std::string kWeb(build::kWebHost);
const std::string kSecond(build::kSecondHost);
const std::string kMaker(build::kMakerDomain);
const std::string kPanel = "https://" + kWeb + "/panel";
const std::string kStub = "orvek://localhost/index.html";

std::string upper(std::string text) {
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// Which rule a selection holds, by its context: "local", or the URL pattern text.
std::string describe(const CommandRule& rule) {
  if (std::holds_alternative<LocalContext>(rule.context)) return "local";
  return std::get<RemoteContext>(rule.context).pattern_text;
}

class AclAuthorityTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    authority_ = new AclAuthority(
        std::make_shared<const ResolvedCapability>(manifest::resolve_capability()));
  }
  static void TearDownTestSuite() {
    delete authority_;
    authority_ = nullptr;
  }

  static CallOrigin call(std::string window, std::string url, std::string command = "tts_stop") {
    return CallOrigin{.window_label = std::move(window),
                      .webview_label = "",
                      .frame_url = std::move(url),
                      .is_main_frame = true,
                      .command = std::move(command)};
  }

  // The selected rules, described; empty when refused.
  static std::vector<std::string> selected(const CallOrigin& origin) {
    auto rules = authority_->select(origin);
    std::vector<std::string> out;
    if (!rules) {
      EXPECT_EQ(rules.error(), "Command " + origin.command + " not allowed by ACL");
      EXPECT_FALSE(authority_->admit(origin).has_value());
      return out;
    }
    EXPECT_TRUE(authority_->admit(origin).has_value());
    for (const CommandRule* rule : *rules) out.push_back(describe(*rule));
    return out;
  }

  static AclAuthority* authority_;
};

AclAuthority* AclAuthorityTest::authority_ = nullptr;

TEST_F(AclAuthorityTest, WindowLabelsDecideForLocalAndRemotePagesAlike) {
  struct Case {
    std::string_view label;
    bool admitted;
  };
  constexpr Case kLabels[] = {
      {"main", true},           {"Main", false},
      {"mainx", false},         {"orvek-muldra-", true},
      {"orvek-muldra-x", true}, {"orvek-muldr", false},
      {"private-", true},       {"private-a", true},
      {"orvek-game", false},    {"", false},
      {"private", false},
  };
  for (const Case& c : kLabels) {
    for (const std::string& page : {kPanel, kStub}) {
      SCOPED_TRACE(testing::Message() << "label \"" << c.label << "\" page " << page);
      EXPECT_EQ(!selected(call(std::string(c.label), page)).empty(), c.admitted);
    }
  }
}

TEST_F(AclAuthorityTest, PageOriginsAndTheRulesTheySelect) {
  const std::string web = "https://" + kWeb;
  const std::string second = "https://" + kSecond;
  const std::string maker = "https://*." + kMaker;
  struct Case {
    std::string url;
    std::vector<std::string> rules;  // empty: refused
  };
  const Case cases[] = {
      // The web host: its own pattern and the maker's wildcard.
      {"https://" + kWeb + "/", {web, maker}},
      {"https://" + kWeb + ":443/", {web, maker}},
      {"https://" + kWeb + ":8443/", {}},
      {"http://" + kWeb + "/", {}},
      {"wss://" + kWeb + "/", {}},
      // The parser lower-cases the host before the pattern sees it.
      {"https://" + upper(kWeb) + "/", {web, maker}},
      {"https://" + kSecond + "/", {second, maker}},
      {"https://a.b." + kMaker + "/", {maker}},
      {"https://other." + kMaker + "/", {maker}},
      {"https://" + kMaker + "/", {}},
      {"https://x" + kMaker + "/", {}},
      {"https://" + kWeb + ".foreign.test/", {}},
      {"https://foreign.test/", {}},
      // The own-asset origin, and addresses that only look like it.
      {kStub, {"local"}},
      {"orvek://localhost/", {"local"}},
      {"orvek://localhost.foreign.test/index.html", {}},
      {"orvek://localhost:8080/index.html", {}},
      {"orvek:/index.html", {}},
      {"http://localhost/index.html", {}},
      // Documents with no usable address.
      {"about:blank", {}},
      {"about:srcdoc", {}},
      {"", {}},
      {"not a url", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(selected(call("main", c.url)), c.rules);
  }
}

TEST_F(AclAuthorityTest, PathQueryFragmentAndUserInformationNeverChangeTheResult) {
  struct Base {
    std::string scheme_and_authority;  // up to the host, user information goes in front of it
    std::string host_and_port;
  };
  const Base bases[] = {
      {"https://", kWeb},             // admitted
      {"https://", kWeb + ":8443"},   // refused
      {"https://", "a.b." + kMaker},  // admitted
      {"https://", "foreign.test"},   // refused
      {"orvek://", "localhost"},      // admitted, local
  };
  for (const Base& base : bases) {
    const std::string plain = base.scheme_and_authority + base.host_and_port + "/";
    const std::vector<std::string> expected = selected(call("main", plain));
    for (const std::string& variant :
         {base.scheme_and_authority + base.host_and_port + "/deep/er/page.html",
          base.scheme_and_authority + base.host_and_port + "/?next=/x&y=%20",
          base.scheme_and_authority + base.host_and_port + "/#fragment",
          base.scheme_and_authority + "user:secret@" + base.host_and_port + "/",
          base.scheme_and_authority + "user@" + base.host_and_port + "/a?b#c"}) {
      SCOPED_TRACE(variant);
      EXPECT_EQ(selected(call("main", variant)), expected);
    }
  }
}

TEST_F(AclAuthorityTest, EveryMappedCommandFollowsTheSameRules) {
  for (const auto& [name, rules] : authority_->capability().allowed_commands) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(authority_->admit(call("main", kPanel, name)).has_value());
    EXPECT_TRUE(authority_->admit(call("main", kStub, name)).has_value());
    EXPECT_EQ(authority_->admit(call("orvek-game", kPanel, name)).error(),
              "Command " + name + " not allowed by ACL");
    EXPECT_EQ(authority_->admit(call("main", "https://foreign.test/", name)).error(),
              "Command " + name + " not allowed by ACL");
  }
}

TEST_F(AclAuthorityTest, NamesOutsideTheMapAreRefusedWithTheSameText) {
  for (std::string_view name :
       {"TTS_STOP", "tts_stop ", " tts_stop", "tts_sto", "orvek_signin_forge", "",
        "window|set_title", "window|maximize", "window|toggle_maximize", "webview|create",
        "webview|create_window", "app|default_window_icon", "window|inner_size:x"}) {
    SCOPED_TRACE(name);
    const auto result = authority_->admit(call("main", kPanel, std::string(name)));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Command " + std::string(name) + " not allowed by ACL");
  }
}

// The parts of the check that the application's capability leaves unused: a
// webview pattern admits on its own, and a denied command is refused even
// where it is also allowed.
TEST(AclAuthorityRulesTest, WebviewPatternsAdmitAndDeniedCommandsWin) {
  ManifestSet manifests;
  PermissionManifest app;
  for (std::string_view command : {"alpha", "beta"}) {
    auto allow = allow_permission(command, command);
    auto deny = deny_permission(command, command);
    app.permissions.emplace(allow.identifier, allow);
    app.permissions.emplace(deny.identifier, deny);
  }
  manifests.emplace(std::string(kAppManifestKey), std::move(app));
  const std::array<Capability, 1> capabilities = {
      Capability{.identifier = "test",
                 .windows = {"w"},
                 .webviews = {"side-*"},
                 .local = true,
                 .remote_urls = {},
                 .permissions = {"allow-alpha", "allow-beta", "deny-beta"}}};
  auto resolved = resolve(capabilities, manifests);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message;
  const AclAuthority authority(std::make_shared<const ResolvedCapability>(std::move(*resolved)));

  struct Case {
    std::string_view window;
    std::string_view webview;
    std::string_view command;
    bool admitted;
  };
  constexpr Case kCases[] = {
      {"w", "", "alpha", true},          {"other", "side-1", "alpha", true},
      {"other", "side", "alpha", false}, {"other", "", "alpha", false},
      {"w", "side-1", "beta", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.window << " / " << c.webview << " / " << c.command);
    const CallOrigin origin{.window_label = std::string(c.window),
                            .webview_label = std::string(c.webview),
                            .frame_url = "orvek://localhost/index.html",
                            .is_main_frame = true,
                            .command = std::string(c.command)};
    EXPECT_EQ(authority.admit(origin).has_value(), c.admitted);
  }
}

}  // namespace
}  // namespace orvek::platform::shell::acl
