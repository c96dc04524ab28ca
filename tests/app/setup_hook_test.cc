/*
 * Runs setup_hook against a FakeApp and reads its effects back from the fake: window settings,
 * queued native work, installed handlers and captured standard error. The fixture separates the
 * runs by pointing PATH and the sign-in directory at temporary places and by resetting the
 * process-wide sign-out value. The tests without the fixture cover first_address, the built-in
 * configuration, version parsing and the sharing switch.
 */
#include "src/main/setup_hook.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "src/app_config.h"
#include "src/page_script.h"
#include "src/signin/switch.h"
#include "src/update_slot.h"
#include "tests/app/fake_shell.h"
#include "tests/app/stand_in_tools.h"

namespace orvek::app {
namespace {

using testing::FakeApp;
namespace shell = platform::shell;

const std::string kPanel = "https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13";

class SetupHook : public ::testing::Test {
 protected:
  void SetUp() override {
    auto manifest = build_app_manifest(nullptr);
    ASSERT_TRUE(manifest.has_value());
    app_ = std::make_shared<FakeApp>(std::move(*manifest));
    // Lies inside the tools directory, so it is deleted together with it when tools_ is destroyed.
    signin_dir_ = tools_.dir() / "signin";
    std::filesystem::create_directories(signin_dir_);
    ::setenv("ORVEK_SIGNIN_DIR", signin_dir_.c_str(), 1);
    // This value belongs to the process and not to app_, so whatever an earlier test left in it
    // has to be cleared.
    signin::LAST_SEEN_SIGNOUT.store(0);
  }
  void TearDown() override {
    ::unsetenv("ORVEK_SIGNIN_DIR");
    ::unsetenv("ORVEK_SHARED_SIGNIN");
  }
  // Runs the hook and answers what it wrote on standard error.
  std::string run(const std::string& panel, std::expected<void, std::string>* result = nullptr) {
    ::testing::internal::CaptureStderr();
    auto outcome = setup_hook(*app_, "Ternavo", panel);
    // Ends the capture before any expectation runs, so the log holds only what was written during
    // the hook and a later run can start a new capture.
    std::string log = ::testing::internal::GetCapturedStderr();
    if (result) *result = outcome;
    // A caller that passes no `result` expects success; one that passes it judges the outcome
    // itself.
    EXPECT_TRUE(result || outcome.has_value());
    return log;
  }
  // Declared before app_ and so destroyed after it: PATH and the directory still stand while the
  // application goes away.
  testing::StandInTools tools_;  // no `reg` unless a test adds one
  std::filesystem::path signin_dir_;
  std::shared_ptr<FakeApp> app_;
};

TEST_F(SetupHook, SharingOffCreatesTheMainWindowOnly) {
  ::setenv("ORVEK_SHARED_SIGNIN", " 0\n", 1);
  // With sharing off this marker must have no effect; the check for 0 at the end of the test would
  // see 777 if it were taken over.
  std::ofstream(signin_dir_ / "signed-out-at") << "777";
  const std::string line = "[orvek-signin] start: off\n";
  EXPECT_EQ(run(kPanel), line);
  // The captured output starts empty, so its size when the window is created equals the length of
  // the line, 26 bytes. A line written later would give 0 here.
  EXPECT_EQ(app_->logged_before_create, std::vector<long>{static_cast<long>(line.size())})
      << "the line is written before the window is created";

  ASSERT_EQ(app_->created.size(), 1u);
  const shell::WindowSettings& settings = app_->created[0]->settings;
  EXPECT_EQ(settings.label, "main");
  EXPECT_EQ(settings.title, "Ternavo");
  EXPECT_EQ(settings.inner_size, (shell::LogicalSize{1280, 800}));
  EXPECT_EQ(settings.min_inner_size, (shell::LogicalSize{480, 360}));
  EXPECT_TRUE(settings.maximized);
  EXPECT_TRUE(settings.visible);
  EXPECT_EQ(settings.url.kind, shell::WebviewUrl::Kind::kExternal);
  EXPECT_EQ(settings.url.value, kPanel);
  EXPECT_EQ(settings.init_script, main_window_init_script(kPanel, ""))
      << "a boot language not found is the empty literal";

  EXPECT_TRUE(app_->state().get<UpdateSlot>().has_value());
  // The fake never runs queued work by itself, so the piece is still there to be counted.
  EXPECT_EQ(app_->created[0]->fake_webview()->queued.size(), 1u) << "offline page queued";
  EXPECT_TRUE(app_->created[0]->handlers.empty()) << "no focus handler with sharing off";
  EXPECT_EQ(signin::LAST_SEEN_SIGNOUT.load(), 0);
}

// The switch is left unset, which counts as on.
TEST_F(SetupHook, SharingOnStartsFromTheMarkerAndInstallsTheWatch) {
  // The trailing newline must not keep the number from being read.
  std::ofstream(signin_dir_ / "signed-out-at") << "1735689600123\n";
  std::string log = run(kPanel);
  EXPECT_EQ(log.find("start: off"), std::string::npos);
  EXPECT_EQ(signin::LAST_SEEN_SIGNOUT.load(), 1735689600123);
  ASSERT_EQ(app_->created.size(), 1u);
  EXPECT_EQ(app_->created[0]->handlers.size(), 1u) << "focus handler installed";
  EXPECT_EQ(app_->created[0]->settings.url.value, kPanel);
}

TEST_F(SetupHook, BootLanguageFromRegGoesIntoThePageGlobals) {
  ::setenv("ORVEK_SHARED_SIGNIN", "0", 1);
  tools_.add("reg",
             "[ \"$2\" = 'HKCU\\Software\\orvek\\Orvek-ternavo' ] || exit 1\n"
             "printf '\\r\\nHKEY_CURRENT_USER\\\\Software\\\\orvek\\\\Orvek-ternavo\\r\\n"
             "    Installer Language    REG_SZ    1065\\r\\n\\r\\n'");
  const std::string given = "https://App.Orvek.Example:8443/app/ternavo?x=\"1\"";
  run(given);
  ASSERT_EQ(app_->created.size(), 1u);
  const std::string& script = app_->created[0]->settings.init_script;
  // rfind with position 0 can match only at the very start, which makes this a prefix check.
  EXPECT_EQ(script.rfind("window.__OV_PANEL_URL=\"https://App.Orvek.Example:8443/app/ternavo?x="
                         "\\\"1\\\"\";\nwindow.__OV_BOOT_LANG=\"fa\";\n",
                         0),
            0u)
      << script.substr(0, 200);
  EXPECT_EQ(app_->created[0]->settings.url.value,
            "https://app.orvek.example:8443/app/ternavo?x=%221%22")
      << "the window opens the parsed address; the global keeps the text as given";
}

TEST_F(SetupHook, WindowCreationFailureIsTheHooksError) {
  ::setenv("ORVEK_SHARED_SIGNIN", "0", 1);
  app_->fail_create = true;
  std::expected<void, std::string> result;
  // Passing `result` keeps run() from expecting success.
  run(kPanel, &result);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "window creation refused");
}

TEST(FirstAddress, HttpPrefixDecides) {
  using Kind = shell::WebviewUrl::Kind;
  // Anything that does not begin with lower-case "http" is taken as a path within the application,
  // even a full address with another scheme; empty text gives index.html.
  EXPECT_EQ(first_address("htt").kind, Kind::kApp);
  EXPECT_EQ(first_address("HTTPS://app.orvek.example/").kind, Kind::kApp) << "compared exactly";
  EXPECT_EQ(first_address("ftp://x/").kind, Kind::kApp);
  EXPECT_EQ(first_address("").value, "index.html");
  EXPECT_EQ(first_address("https://app.orvek.example/a").value, "https://app.orvek.example/a");
  // This style starts the test program afresh for the death test instead of continuing in a forked
  // copy, which matters once other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Passes the prefix check but has no host, so it cannot be parsed, and the process ends instead
  // of returning an address.
  EXPECT_DEATH(first_address("http://"), "invalid start address");
}

TEST(AppConfig, BuiltInConfiguration) {
  const AppConfig& config = app_config();
  EXPECT_EQ(config.product_name, "Orvek-ternavo");
  EXPECT_EQ(config.version, "1.0.0");
  EXPECT_EQ(config.identifier, "example.orvek.desktop.ternavo");
  EXPECT_FALSE(config.publisher.has_value());
  EXPECT_TRUE(config.with_global_script_interface);
  auto package = package_info(config);
  ASSERT_TRUE(package.has_value());
  EXPECT_EQ(package->name, "Orvek-ternavo");
  EXPECT_EQ(package->version, (SemanticVersion{1, 0, 0, "", ""}));
  EXPECT_EQ(package->authors, "Orvek");
  EXPECT_EQ(package->description, "Orvek desktop standalone \u2014 ternavo");
  EXPECT_EQ(package->crate_name, "orvek_ternavo");

  auto manifest = build_app_manifest(nullptr);
  ASSERT_TRUE(manifest.has_value());
  EXPECT_EQ(manifest->product_name, "Orvek-ternavo");
  EXPECT_EQ(manifest->version, "1.0.0");
  EXPECT_TRUE(manifest->with_script_interface);
}

TEST(AppConfig, SemanticVersions) {
  struct Case {
    const char* text;
    std::optional<SemanticVersion> expected;
  };
  // Numeric parts may not lead with zero, so "01" is refused as a pre-release part, while "0a" is
  // allowed because it is not purely numeric. The row of twenty nines exceeds the largest 64-bit
  // value, 18446744073709551615, and must be refused rather than wrap around.
  const Case cases[] = {
      {"1.0.0", SemanticVersion{1, 0, 0, "", ""}},
      {"0.10.2-rc.1+build.5", SemanticVersion{0, 10, 2, "rc.1", "build.5"}},
      {"1.0.0-0a.x-y", SemanticVersion{1, 0, 0, "0a.x-y", ""}},
      {"1.0.0+007", SemanticVersion{1, 0, 0, "", "007"}},  // build parts may lead with zero
      {"1.0.0.13", std::nullopt},
      {"01.0.0", std::nullopt},
      {"1.0", std::nullopt},
      {"1.0.0-", std::nullopt},
      {"1.0.0-01", std::nullopt},
      {"1.0.0-a..b", std::nullopt},
      {"1.0.0+", std::nullopt},
      {"1.0.x", std::nullopt},
      {" 1.0.0", std::nullopt},
      {"99999999999999999999.0.0", std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(parse_semantic_version(row.text), row.expected);
  }
}

TEST(SharingSwitch, OffOnlyForATrimmedZero) {
  struct Case {
    const char* value;  // null: unset
    bool enabled;
  };
  // Trimming covers Unicode white space: U+3000 and U+2029 around the zero still leave "0". An
  // empty value or one that is not UTF-8 keeps sharing on, just as an unset one does.
  const Case cases[] = {{nullptr, true}, {"0", false},  {" 0 ", false}, {"\u30000\u2029", false},
                        {"", true},      {"00", true},  {"1", true},    {"false", true},
                        {"0x", true},    {"\xff", true}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.value ? row.value : "(unset)");
    if (row.value) {
      ::setenv("ORVEK_SHARED_SIGNIN", row.value, 1);
    } else {
      ::unsetenv("ORVEK_SHARED_SIGNIN");
    }
    EXPECT_EQ(signin::shared_signin_enabled(), row.enabled);
  }
  ::unsetenv("ORVEK_SHARED_SIGNIN");
}

}  // namespace
}  // namespace orvek::app
