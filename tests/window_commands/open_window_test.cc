/*
 * Drives open_window against an application that records what it is asked, and checks the address
 * test, the derived label, the clamped size and the settings of a new window. The fixture
 * registers a window labelled main first, so a call either finds an existing label, and then shows
 * and focuses that window, or goes through create_window, after which the new window appears in
 * made. Refusals and creation failures come back as error text in the result.
 */
#include <gtest/gtest.h>

#include "src/window_commands.h"
#include "tests/window_commands/recording_window.h"

namespace orvek::app {
namespace {

using testing::recording_window;
using testing::RecordingApp;
using Ops = std::vector<std::string>;

class OpenWindow : public ::testing::Test {
 protected:
  OpenWindow() {
    main_ = recording_window("main", "https://app.orvek.example/app/ternavo");
    // add puts main into made as well, so made.size() is 1 before any call and the first window
    // opened is made[1].
    app_.add(main_);
  }
  RecordingApp app_;
  std::shared_ptr<testing::RecordingWindow> main_;
};

TEST_F(OpenWindow, NewWindowGetsItsSettingsAndTheFocus) {
  struct Case {
    std::optional<double> width, height;
    std::optional<std::string> title;
    std::string label, window_title;
    platform::shell::LogicalSize size;
  };
  // In the second row 100 is raised to 480 and 5000 lowered to 4320. An empty title gives the
  // default label but stays empty as the window title; only an absent one becomes Orvek.
  const Case cases[] = {
      {{}, {}, std::nullopt, "orvek-game", "Orvek", {1280, 800}},
      {100, 5000, "Tom & Jerry!", "TomJerry", "Tom & Jerry!", {480, 4320}},
      {900, 700, "", "orvek-game", "", {900, 700}},
      {{}, {}, "بازی", "orvek-game", "بازی", {1280, 800}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label + " / " + row.window_title);
    // Three rows share the label orvek-game; with one application for all, the later ones would
    // find the first window instead of making their own.
    RecordingApp app;
    auto result = open_window(app, "https://app.orvek.example:8443/game?a=1&b=2", row.width,
                              row.height, row.title);
    ASSERT_TRUE(result.has_value()) << result.error();
    ASSERT_EQ(app.made.size(), 1u);
    const auto& made = *app.made[0];
    EXPECT_EQ(made.settings.label, row.label);
    EXPECT_EQ(made.settings.title, row.window_title);
    EXPECT_EQ(made.settings.inner_size, row.size);
    EXPECT_EQ(made.settings.url.kind, platform::shell::WebviewUrl::Kind::kExternal);
    EXPECT_EQ(made.settings.url.value, "https://app.orvek.example:8443/game?a=1&b=2");
    EXPECT_EQ(made.settings.init_script, further_window_init_script());
    EXPECT_TRUE(made.settings.visible);
    EXPECT_TRUE(made.settings.focus);
    EXPECT_FALSE(made.settings.maximized);
    EXPECT_EQ(made.ops, Ops{"focus"});
  }
}

TEST_F(OpenWindow, ExistingLabelIsOnlyShownAndFocused) {
  ASSERT_TRUE(open_window(app_, "https://app.orvek.example/one", {}, {}, std::nullopt));
  ASSERT_EQ(app_.made.size(), 2u);
  auto game = app_.made[1];
  // Drops the focus recorded at creation, so the comparison below sees the second call alone.
  game->ops.clear();

  // Same default label, another address, size and no title: nothing changes.
  ASSERT_TRUE(open_window(app_, "https://app.orvek.example/two", 500, 500, std::nullopt));
  ASSERT_EQ(app_.made.size(), 2u) << "no second window";
  EXPECT_EQ(game->ops, (Ops{"show", "focus"}));
  EXPECT_EQ(game->settings.url.value, "https://app.orvek.example/one");

  // A title that filters to "main" finds the main window.
  ASSERT_TRUE(open_window(app_, "https://app.orvek.example/three", {}, {}, "m a i n !"));
  EXPECT_EQ(app_.made.size(), 2u);
  EXPECT_EQ(main_->ops, (Ops{"show", "focus"}));
}

TEST_F(OpenWindow, FailuresOfTheExistingWindowAreIgnored) {
  main_->failing = "show";
  EXPECT_TRUE(open_window(app_, "https://app.orvek.example/", {}, {}, "main"));
  main_->failing = "focus";
  EXPECT_TRUE(open_window(app_, "https://app.orvek.example/", {}, {}, "main"));
}

TEST_F(OpenWindow, RefusedAddressOpensNothingAndCreationFailurePassesThrough) {
  auto foreign = open_window(app_, "http://app.orvek.example/game", {}, {}, "private-x");
  ASSERT_FALSE(foreign.has_value());
  EXPECT_EQ(foreign.error(), "orvek_open_window: foreign host refused");
  auto bad = open_window(app_, "::", {}, {}, "main");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "orvek_open_window: bad address");
  EXPECT_EQ(app_.made.size(), 1u);
  EXPECT_TRUE(main_->ops.empty()) << "an existing label is not even looked at";

  // No window here has the default label, so the call gets as far as create_window, whose text
  // comes back without a command prefix.
  app_.fail_create = true;
  auto refused = open_window(app_, "https://app.orvek.example/", {}, {}, std::nullopt);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "window creation refused");
}

}  // namespace
}  // namespace orvek::app
