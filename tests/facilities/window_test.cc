// The window and webview facilities' queries over the test backend: the calling window by
// default, another by its label, closed and unknown windows, the internal maximise toggle.
#include <gtest/gtest.h>

#include "platform/shell/facilities/handlers.h"
#include "tests/facilities/fake_windows.h"

namespace orvek::platform::shell::facilities {
namespace {

using testing::Caller;
using testing::FakeWindow;
using testing::FakeWindowApp;

// Members are built in declaration order, so the app exists before its windows are added and both
// windows exist before the caller. `main` is the window that commands without a label act on. Each
// test makes its own fixture, so flags set on a fake do not reach the next test.
struct Fixture {
  std::shared_ptr<FakeWindowApp> app =
      std::make_shared<FakeWindowApp>(std::make_shared<Manifest>());
  std::shared_ptr<FakeWindow> main = app->add_window("main");
  std::shared_ptr<FakeWindow> other = app->add_window("orvek-other");
  Caller caller{app, core_facility_handlers()};
};

TEST(WindowFacility, QueriesAnswerTheCallingWindowsState) {
  Fixture f;
  f.main->maximized = true;
  f.main->title_text = "Orvek Ternavo";
  // The fraction shows where rounding happens: 1280.4 times 1.5 is 1920.6, which becomes 1921.
  // Cutting off the fraction, or rounding to 1280 before scaling, would give 1920.
  f.main->size = {1280.4, 800};
  f.main->scale = 1.5;
  // In order: inner position, outer position, outer size, minimised. These are logical too, so at
  // scale 1.5 the rows expect 10,40 as 15,60, then 8,10 as 12,15, and 1284 by 832 as 1926 by 1248.
  f.main->frame_value = {{10, 40}, {8, 10}, {1284, 832}, true};
  struct Row {
    const char* command;
    nlohmann::json expected;
  };
  // Rows for state the test does not set, such as is_focused or is_resizable, pin the defaults of
  // the fake window.
  const Row rows[] = {
      {"window|scale_factor", 1.5},
      // Physical pixels: the logical size times the scale factor, rounded.
      {"window|inner_size", {{"width", 1921}, {"height", 1200}}},
      {"window|is_maximized", true},
      {"window|is_fullscreen", false},
      {"window|is_focused", true},
      {"window|is_decorated", true},
      {"window|is_visible", true},
      {"window|title", "Orvek Ternavo"},
      {"window|is_resizable", true},
      {"window|is_maximizable", true},
      {"window|is_minimizable", true},
      {"window|is_closable", true},
      {"window|is_enabled", true},
      {"window|is_always_on_top", false},
      {"window|inner_position", {{"x", 15}, {"y", 60}}},
      {"window|outer_position", {{"x", 12}, {"y", 15}}},
      {"window|outer_size", {{"width", 1926}, {"height", 1248}}},
      {"window|is_minimized", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    EXPECT_EQ(f.caller.ok(row.command), row.expected);
  }
}

TEST(WindowFacility, LabelNamesAnotherWindow) {
  Fixture f;
  f.other->title_text = "Other";
  f.other->fullscreen = true;
  EXPECT_EQ(f.caller.ok("window|title", {{"label", "orvek-other"}}), "Other");
  EXPECT_EQ(f.caller.ok("window|is_fullscreen", {{"label", "orvek-other"}}), true);
  // The list covers the whole app rather than the calling window, in the order the fixture added
  // them.
  EXPECT_EQ(f.caller.ok("window|get_all"), nlohmann::json({"main", "orvek-other"}));
  EXPECT_EQ(f.caller.error("window|title", {{"label", "gone"}}), "no window labelled `gone`");
  // A label of the wrong type must be reported as such, not as an unknown window. Only a fragment
  // is compared, so the rest of the message may change.
  EXPECT_NE(f.caller.error("window|title", {{"label", 7}}).find("invalid type"), std::string::npos);
}

TEST(WindowFacility, ClosedWindowAnswersAnError) {
  Fixture f;
  // Only the flag changes; the app still holds the window. The error therefore differs from the
  // one for an unknown label.
  f.main->open = false;
  for (const char* command :
       {"window|title", "window|inner_size", "window|is_resizable",
        "window|outer_size", "window|is_minimized", "window|internal_toggle_maximize",
        "webview|size", "webview|position"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(f.caller.error(command), "the window is closed");
  }
}

TEST(WindowFacility, InternalToggleMaximizesAndRestores) {
  Fixture f;
  f.caller.ok("window|internal_toggle_maximize");
  EXPECT_TRUE(f.main->maximized);
  f.caller.ok("window|internal_toggle_maximize");
  EXPECT_FALSE(f.main->maximized);
  // One call each way shows that a toggle picks its direction from the current state and asks the
  // backend once.
  EXPECT_EQ(f.main->maximize_calls, 1);
  EXPECT_EQ(f.main->unmaximize_calls, 1);
  f.caller.ok("window|internal_toggle_maximize", {{"label", "orvek-other"}});
  EXPECT_TRUE(f.other->maximized);
  EXPECT_FALSE(f.main->maximized);
}

// What the backend cannot tell answers an error that names the command, and only after the
// window was found.
TEST(WindowFacility, QueriesTheBackendCannotAnswerSaySo) {
  Fixture f;
  for (const char* command :
       {"window|theme", "window|current_monitor", "window|primary_monitor",
        "window|available_monitors", "window|monitor_from_point", "window|cursor_position",
        "window|activity_name", "window|scene_identifier"}) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(f.caller.error(command).starts_with(std::string(command) + ": "));
    // An unknown label wins over the unsupported query, which proves the order of the two checks.
    EXPECT_EQ(f.caller.error(command, {{"label", "gone"}}), "no window labelled `gone`");
  }
}

TEST(WebviewFacility, WebviewsFillTheirWindows) {
  Fixture f;
  f.main->size = {1000, 500};
  f.main->scale = 2;
  EXPECT_EQ(f.caller.ok("webview|get_all"),
            nlohmann::json::parse(R"([{"label":"main","windowLabel":"main"},
                                      {"label":"orvek-other","windowLabel":"orvek-other"}])"));
  // Webview size is in physical pixels like the window's: 1000 by 500 at scale 2 gives 2000 by
  // 1000. The position stays at the origin because the webview covers its window.
  EXPECT_EQ(f.caller.ok("webview|size"), nlohmann::json({{"width", 2000}, {"height", 1000}}));
  EXPECT_EQ(f.caller.ok("webview|position"), nlohmann::json({{"x", 0}, {"y", 0}}));
  EXPECT_TRUE(f.caller.error("webview|internal_toggle_devtools")
                  .starts_with("webview|internal_toggle_devtools: "));
}

}  // namespace
}  // namespace orvek::platform::shell::facilities
