/*
 * Checks the window commands one by one: the operations window_ctl asks for, the label, size and
 * script of further windows, the address check, the two commands reserved for the main window's
 * own page, and the start of another copy of the program. Commands that act on a window run
 * against a recording window, so both the result and the exact order of operations can be
 * compared. The last group starts a real shell script from a temporary directory and reads back
 * the arguments it logged.
 */
#include "src/window_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "src/page_script.h"
#include "tests/window_commands/recording_window.h"

namespace orvek::app {
namespace {

using testing::recording_window;
using Ops = std::vector<std::string>;

// Serves as the address of recording windows and also as the value expected in
// window.__OV_PANEL_URL, so a change to the address that further_window_init_script writes has to
// be made here too.
const std::string kPanelPage = "https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13";

TEST(WindowCtl, EachOpAsksItsOperationsInOrder) {
  struct Case {
    const char* op;
    std::optional<double> width, height;
    Ops ops;
  };
  // Each side is clamped or defaulted on its own: 1000.7 with no height gives 1000x800, where the
  // fraction is cut by the recording window's cast to int. Fullscreen and the maximized state are
  // left before the resize, and centring comes last because it depends on the new size. The rows
  // for close and maximize pass a size as well, which has no effect.
  const Case cases[] = {
      {"size", {}, {}, {"fullscreen(false)", "unmaximize", "size(1280x800)", "center"}},
      {"size", 100, 100, {"fullscreen(false)", "unmaximize", "size(320x240)", "center"}},
      {"size", 10000, 10000, {"fullscreen(false)", "unmaximize", "size(7680x4320)", "center"}},
      {"size", 1000.7, {}, {"fullscreen(false)", "unmaximize", "size(1000x800)", "center"}},
      {"close", 5, 5, {"close"}},
      {"front", {}, {}, {"show", "focus"}},
      {"framed", {}, {}, {"decorations(true)"}},
      {"frameless", {}, {}, {"decorations(false)"}},
      {"maximize", 640, 480, {"maximize"}},
      {"fullscreen", {}, {}, {"fullscreen(true)"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.op);
    auto window = recording_window("main", kPanelPage);
    auto result = window_ctl(*window, row.op, row.width, row.height);
    EXPECT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(window->ops, row.ops);
  }
}

TEST(WindowCtl, UnknownOpsChangeNothing) {
  // Ops are matched exactly: another case, a blank at either end or another spelling is refused
  // before the window is asked for anything.
  for (const char* op : {"Size", "size ", " close", "MAXIMIZE", "maximise", "", "minimize"}) {
    SCOPED_TRACE(std::string("[") + op + "]");
    auto window = recording_window("main", kPanelPage);
    auto result = window_ctl(*window, op, 800, 600);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "orvek_window_ctl: unknown op");
    EXPECT_TRUE(window->ops.empty());
  }
}

TEST(WindowCtl, FailuresPassTheWindowTextThroughUnlessIgnored) {
  struct Case {
    const char* op;
    const char* failing;
    bool answers_error;
    Ops ops;  // steps done before and after the failure
  };
  // For size only the resize itself decides the result, and for front only the focus; failures of
  // their other steps are dropped and the sequence goes on. The failing name carries no argument,
  // so "fullscreen" stands for leaving fullscreen in the size row and for entering it in the last
  // row.
  const Case cases[] = {
      // A failed resize ends the command; the steps before it stay done.
      {"size", "size", true, {"fullscreen(false)", "unmaximize", "size(1280x800)"}},
      {"size",
       "fullscreen",
       false,
       {"fullscreen(false)", "unmaximize", "size(1280x800)", "center"}},
      {"size",
       "unmaximize",
       false,
       {"fullscreen(false)", "unmaximize", "size(1280x800)", "center"}},
      {"size", "center", false, {"fullscreen(false)", "unmaximize", "size(1280x800)", "center"}},
      {"front", "show", false, {"show", "focus"}},
      {"front", "focus", true, {"show", "focus"}},
      {"close", "close", true, {"close"}},
      {"framed", "decorations", true, {"decorations(true)"}},
      {"frameless", "decorations", true, {"decorations(false)"}},
      {"maximize", "maximize", true, {"maximize"}},
      {"fullscreen", "fullscreen", true, {"fullscreen(true)"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.op) + " with " + row.failing + " failing");
    auto window = recording_window("main", kPanelPage);
    // The recording window logs an operation before failing it, so the failing step itself still
    // appears in the expected ops.
    window->failing = row.failing;
    auto result = window_ctl(*window, row.op, {}, {});
    if (row.answers_error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), "the window said no");
    } else {
      EXPECT_TRUE(result.has_value()) << result.error();
    }
    EXPECT_EQ(window->ops, row.ops);
  }
}

TEST(FurtherWindows, SizesAreClampedToTheirOwnBounds) {
  struct Case {
    std::optional<double> width, height;
    platform::shell::LogicalSize ctl, further;
  };
  // Defaults and upper bounds are the same for both functions; only the lower bounds differ,
  // 320x240 against 480x360. So 400x300 passes unchanged through window_ctl_size but becomes
  // 480x360 for a further window. Zero and negative sides are raised to the minimum, not treated
  // as absent, and fractions within the bounds are kept.
  const Case cases[] = {
      {{}, {}, {1280, 800}, {1280, 800}}, {100, 100, {320, 240}, {480, 360}},
      {400, 300, {400, 300}, {480, 360}}, {10000, 10000, {7680, 4320}, {7680, 4320}},
      {0, -5, {320, 240}, {480, 360}},    {1920.5, 1080.25, {1920.5, 1080.25}, {1920.5, 1080.25}},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(window_ctl_size(row.width, row.height), row.ctl);
    EXPECT_EQ(further_window_size(row.width, row.height), row.further);
  }
}

TEST(FurtherWindows, LabelKeepsAsciiLettersDigitsDashAndUnderscore) {
  const std::string sixty(60, 'q');
  struct Case {
    std::optional<std::string> title;
    std::string label;
  };
  // A title with no permitted character left gets the default label, just like an absent one. The
  // limit applies after filtering: ten spaces and fifty x give 48 x, where cutting first would
  // leave 38.
  const Case cases[] = {
      {std::nullopt, "orvek-game"},
      {"", "orvek-game"},
      {"بازی", "orvek-game"},
      {"Tom & Jerry!", "TomJerry"},
      {"orvek-muldra-1 (چت)", "orvek-muldra-1"},
      {"private_Ab9", "private_Ab9"},
      {"main", "main"},
      {sixty, std::string(48, 'q')},
      // Characters dropped do not count towards the 48.
      {std::string(10, ' ') + std::string(50, 'x'), std::string(48, 'x')},
      {"é1ü2", "12"},
      {"a.b/c:d", "abcd"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.title.value_or("(absent)"));
    EXPECT_EQ(further_window_label(row.title), row.label);
  }
}

TEST(FurtherWindows, ScriptSetsThePanelAddressAloneBeforeThePageScript) {
  std::string script = further_window_init_script();
  std::string prefix = "window.__OV_PANEL_URL=\"" + kPanelPage + "\";\n";
  // Has to stop the test when it fails, because substr below throws if its start lies beyond the
  // end of the script.
  ASSERT_GE(script.size(), prefix.size());
  EXPECT_EQ(script.substr(0, prefix.size()), prefix);
  EXPECT_EQ(script.substr(prefix.size()), page_script());
  EXPECT_EQ(script.find("__OV_BOOT_LANG"), std::string::npos);
}

TEST(AddressCheck, AcceptsHttpsOnThePanelHostInItsSerialisedForm) {
  struct Case {
    const char* url;
    const char* serialised;
  };
  // The answer is the parsed address written out again, not the input: scheme and host become
  // lowercase, the default port 443 is dropped, /a/../b becomes /b and a space becomes %20.
  // Another port or a user name and password do not lead to a refusal.
  const Case cases[] = {
      {"https://app.orvek.example/app/ternavo?x=1&y=2",
       "https://app.orvek.example/app/ternavo?x=1&y=2"},
      {"https://app.orvek.example:8443/game#top", "https://app.orvek.example:8443/game#top"},
      {"HTTPS://APP.Orvek.Example:443/a/../b c", "https://app.orvek.example/b%20c"},
      {"https://user:pw@app.orvek.example", "https://user:pw@app.orvek.example/"},
  };
  for (const Case& row : cases) {
    // Both kinds of check accept the same addresses; the kind only selects the wording of a
    // refusal.
    for (AddressCheck check : {AddressCheck::kOpenWindow, AddressCheck::kOpenAppWindow}) {
      SCOPED_TRACE(row.url);
      auto result = checked_address(row.url, check);
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(*result, row.serialised);
    }
  }
}

TEST(AddressCheck, RefusalsCarryEachCommandsOwnTexts) {
  struct Case {
    const char* url;
    const char* window_text;
    const char* app_window_text;
  };
  const Case cases[] = {
      {"not an address", "orvek_open_window: bad address", "bad address"},
      {"", "orvek_open_window: bad address", "bad address"},
      {"https://", "orvek_open_window: bad address", "bad address"},
      {"http://app.orvek.example/app/ternavo", "orvek_open_window: foreign host refused",
       "foreign host refused"},
      {"https://other.orvek.example/", "orvek_open_window: foreign host refused",
       "foreign host refused"},
      {"https://app.orvek.example.evil.example/", "orvek_open_window: foreign host refused",
       "foreign host refused"},
      {"wss://app.orvek.example/", "orvek_open_window: foreign host refused",
       "foreign host refused"},
      {"file:///app/ternavo", "orvek_open_window: foreign host refused", "foreign host refused"},
      {"data:text/html,app.orvek.example", "orvek_open_window: foreign host refused",
       "foreign host refused"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.url);
    auto window = checked_address(row.url, AddressCheck::kOpenWindow);
    ASSERT_FALSE(window.has_value());
    EXPECT_EQ(window.error(), row.window_text);
    auto app_window = checked_address(row.url, AddressCheck::kOpenAppWindow);
    ASSERT_FALSE(app_window.has_value());
    EXPECT_EQ(app_window.error(), row.app_window_text);
  }
}

TEST(OwnPageCommands, OnlyTheMainWindowOnThePanelHostPasses) {
  struct Case {
    const char* label;
    const char* url;
    bool own;
  };
  // Label and address must both fit. The label is compared with its case, and the scheme and host
  // must match, while port and path are free.
  const Case cases[] = {
      {"main", "https://app.orvek.example/app/ternavo?standalone=1", true},
      {"main", "https://app.orvek.example:8443/elsewhere", true},
      {"main", "http://app.orvek.example/app/ternavo", false},
      {"main", "https://other.orvek.example/app/ternavo", false},
      {"orvek-muldra-1", "https://app.orvek.example/app/ternavo", false},
      {"Main", "https://app.orvek.example/app/ternavo", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.label) + " " + row.url);
    auto window = recording_window(row.label, row.url);
    auto ready = app_ready(*window);
    auto gate = gate_show(*window);
    EXPECT_EQ(ready.has_value(), row.own);
    EXPECT_EQ(gate.has_value(), row.own);
    if (row.own) {
      // The record covers both calls, so a single show also means that app_ready asks nothing of
      // the window.
      EXPECT_EQ(window->ops, Ops{"show"}) << "the gate shows, and changes nothing else";
    } else {
      EXPECT_EQ(ready.error(), "ready: not the application's own page");
      EXPECT_EQ(gate.error(), "gate: not the application's own page");
      EXPECT_TRUE(window->ops.empty());
    }
  }
}

TEST(OwnPageCommands, GatePassesTheWindowFailureThrough) {
  auto window = recording_window("main", kPanelPage);
  window->failing = "show";
  auto gate = gate_show(*window);
  ASSERT_FALSE(gate.has_value());
  // The window's own text arrives without the "gate: " prefix that a refusal carries.
  EXPECT_EQ(gate.error(), "the window said no");
}

// A stand-in for the program file: appends its argument count and its
// arguments, one per line, to a log.
class StandInProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it must be a writable array rather than a
    // pointer to a literal.
    char dir[] = "/tmp/orvek-app-window-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
    program_ = dir_ / "orvek-ternavo";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it runs; Linux refuses to execute a file that is still open for writing. Its $0.log is the
    // path that log() reads.
    std::ofstream(program_) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> \"$0.log\"\n";
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    // With an error_code remove_all reports failure instead of throwing, so a failed cleanup does
    // not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string log() const {
    // A log that does not exist yet reads as empty text, so recorded() can poll before the script
    // has written anything.
    std::ifstream in(program_.string() + ".log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The log once it holds `lines` lines, or as it is after a generous deadline.
  std::string recorded(std::size_t lines) const {
    // The script runs as a process of its own and may write after open_app_window has returned,
    // hence the polling. At the deadline the partial text is returned, and the caller's comparison
    // then shows what is lacking.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
      std::string text = log();
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines ||
          std::chrono::steady_clock::now() > until) {
        return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::filesystem::path dir_;
  std::filesystem::path program_;
};

TEST_F(StandInProgram, NewCopyGetsTheSerialisedAddressAsItsOnlyArgument) {
  auto started = open_app_window("https://APP.orvek.example/app/ternavo?copy=2&x=a b", program_);
  ASSERT_TRUE(started.has_value()) << started.error();
  // The script logs two lines for one argument, the count and the address. The count of 1 shows
  // that the blank in the query did not split the address.
  EXPECT_EQ(recorded(2), "1\nhttps://app.orvek.example/app/ternavo?copy=2&x=a%20b\n");
}

TEST_F(StandInProgram, RefusedAddressStartsNothing) {
  auto refused = open_app_window("https://foreign.example/", program_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "foreign host refused");
  // A start for the refused call would have been asked for before this one.
  auto accepted = open_app_window("https://app.orvek.example/second", program_);
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(recorded(2), "1\nhttps://app.orvek.example/second\n");
}

TEST_F(StandInProgram, ProgramThatCannotStartAnswersTheSystemText) {
  // This address passes the check, so the error can only come from the start itself. Its wording
  // belongs to the system, so the test asks only for some text that is not the refusal.
  auto missing = open_app_window("https://app.orvek.example/", dir_ / "absent");
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().empty());
  EXPECT_NE(missing.error(), "foreign host refused");
}

}  // namespace
}  // namespace orvek::app
