#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <thread>

#include "shared-signin/src/sign_out.h"
#include "src/signin/commands.h"
#include "src/signin/startup.h"
#include "src/signin/switch.h"
#include "tests/signin/fake_window.h"
#include "tests/signin/signin_fixture.h"

namespace orvek::app::signin {
namespace {

using namespace testing;
using Kind = platform::shell::WindowEvent::Kind;

// Started elsewhere than the panel page, as after a session hand-off.
const std::string kHandoff = "https://app.orvek.example/api/sso/session?ticket=t&next=%2F";
const std::string kPanel = "https://app.orvek.example/app/ternavo?standalone=1&x=%22q%22";
const std::string kLogLine =
    "[orvek-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in "
    "wall\n";

TEST(NewerMarker, OnlyAGreaterValueCounts) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  struct Row {
    std::int64_t marker, last;
    std::optional<std::int64_t> acted;
  };
  const Row rows[] = {
      {0, 0, std::nullopt},   // no marker at all
      {5, 5, std::nullopt},   // already seen
      {6, 5, 6},              // one millisecond newer
      {4, 5, std::nullopt},   // older than the starting point
      {0, -3, 0},             // a signed comparison
      {-1, 0, std::nullopt},  // a negative marker never beats a fresh start
      {kMax, kMax - 1, kMax},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.marker) + " over " + std::to_string(row.last));
    EXPECT_EQ(newer_marker(row.marker, row.last), row.acted);
  }
}

class WatchTest : public SigninTest {
 protected:
  void SetUp() override {
    SigninTest::SetUp();
    fs::create_directories(dir_);
    LAST_SEEN_SIGNOUT.store(0);
    window_ = std::make_shared<RecordingWindow>("main", kHandoff);
  }
  void TearDown() override {
    LAST_SEEN_SIGNOUT.store(0);
    SigninTest::TearDown();
  }
  void mark(std::int64_t value) { ASSERT_TRUE(shared_signin::write_signed_out_at(dir_, value)); }
  // One check, and what it logged.
  std::pair<bool, std::string> check(const std::string& panel = kPanel) {
    StderrCapture log;
    bool answered = check_signed_out_elsewhere(*window_, panel);
    return {answered, log.take()};
  }
  RecordingWebview& view() { return window_->view(); }

  std::shared_ptr<RecordingWindow> window_;
};

TEST_F(WatchTest, WithoutANewerMarkerOnlyProbes) {
  EXPECT_EQ(check(), std::make_pair(true, std::string())) << "no marker file";
  LAST_SEEN_SIGNOUT.store(500);
  mark(500);
  EXPECT_EQ(check(), std::make_pair(true, std::string())) << "marker already seen";
  mark(499);
  EXPECT_EQ(check(), std::make_pair(true, std::string())) << "marker older than the start";
  EXPECT_EQ(view().clearings(), 0);
  EXPECT_TRUE(view().navigations().empty());
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), 500);
}

TEST_F(WatchTest, NewerMarkerResetsThePageOnce) {
  LAST_SEEN_SIGNOUT.store(1000);
  mark(1000);
  ASSERT_EQ(check().second, "");
  mark(1001);
  EXPECT_EQ(check(), std::make_pair(true, kLogLine));
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), 1001);
  // Cleared first, then the panel address chosen at start-up, query included,
  // not the hand-off address.
  EXPECT_EQ(view().events(),
            (std::vector<std::string>{
                "clear", "navigate https://app.orvek.example/app/ternavo?standalone=1&x=%22q%22"}));
  EXPECT_EQ(check().second, "") << "the next check has nothing new";
  EXPECT_EQ(view().clearings(), 1);
}

TEST_F(WatchTest, TwoSignOutsBetweenChecksActOnce) {
  mark(10);
  mark(20);
  EXPECT_EQ(check().second, kLogLine);
  EXPECT_EQ(check().second, "");
  EXPECT_EQ(view().navigations().size(), 1u);
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), 20);
}

TEST_F(WatchTest, FailuresOfTheResetAndOfTheProbe) {
  // A clearing that fails is ignored: the page is loaded all the same.
  view().fail_clearing = true;
  mark(1);
  EXPECT_EQ(check(), std::make_pair(true, kLogLine));
  EXPECT_EQ(view().events(), (std::vector<std::string>{"clear", "navigate " + kPanel}));

  // An address that does not parse loads nothing; the probe answers.
  mark(2);
  EXPECT_EQ(check("not an address"), std::make_pair(true, kLogLine));
  EXPECT_EQ(view().navigations().size(), 1u);
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), 2);

  // A refused navigation answers false, which ends the thread.
  view().refuse_navigation = true;
  mark(3);
  EXPECT_EQ(check(), std::make_pair(false, kLogLine));

  // A webview that is gone answers false to the probe.
  view().refuse_navigation = false;
  view().gone = true;
  EXPECT_EQ(check(), std::make_pair(false, std::string()));
}

TEST_F(WatchTest, OnlyGainingTheFocusChecks) {
  mark(7);
  auto event = [&](Kind kind, bool focused) {
    on_main_window_event(window_, kPanel, platform::shell::WindowEvent{kind, focused});
  };
  event(Kind::kFocused, false);
  event(Kind::kResized, true);
  event(Kind::kMoved, false);
  EXPECT_EQ(view().clearings(), 0);
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), 0);
  event(Kind::kFocused, true);
  EXPECT_EQ(view().clearings(), 1);
  EXPECT_EQ(view().navigations().size(), 1u);
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), 7);
}

// A sign-out made through this program's own pages: forget leaves the news to
// the watch, forget_here has already acted on it.
TEST_F(WatchTest, OwnSignOutsAndTheWatch) {
  server_.answer("/api/auth/logout", {.status = 200, .body = "{}"});
  StderrCapture log;
  ASSERT_EQ(run_task(signin_forget(maker())), Reply(false));
  EXPECT_TRUE(check_signed_out_elsewhere(*window_, kPanel));
  EXPECT_EQ(view().navigations().size(), 1u) << "forget raised a marker the watch acts on";

  auto page = own_page();
  ASSERT_EQ(run_task(signin_forget_here(page, maker())), Reply(false));
  EXPECT_TRUE(check_signed_out_elsewhere(*window_, kPanel));
  log.take();
  EXPECT_EQ(view().navigations().size(), 1u) << "forget_here's marker is already seen";
  EXPECT_EQ(page->view().navigations().size(), 1u);
}

// Waits, polling, until `done` holds or a generous deadline passes; answers `done()`.
template <typename Condition>
bool wait_until(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

// The thread keeps checking after a check that acted and after one that had
// nothing to do, acts on each marker raised, and ends with the webview.
TEST_F(WatchTest, ThreadKeepsWatchingAndEndsWithTheWebview) {
  mark(42);
  std::promise<void> ended;
  std::future<void> done = ended.get_future();
  StderrCapture log;
  std::thread watcher([&] {
    signed_out_watch_loop(window_, kPanel);
    ended.set_value();
  });
  const std::string navigate = "navigate " + kPanel;
  EXPECT_TRUE(wait_until([&] { return view().navigations().size() == 1; }));
  EXPECT_TRUE(wait_until([&] { return view().probes() >= 1; }))
      << "a check after the one that acted";
  EXPECT_EQ(view().events(), (std::vector<std::string>{"clear", navigate}));

  mark(43);
  EXPECT_TRUE(wait_until([&] { return view().navigations().size() == 2; }))
      << "a second marker, after a quiet check";
  EXPECT_EQ(view().events(), (std::vector<std::string>{"clear", navigate, "clear", navigate}));
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), 43);

  view().gone = true;
  EXPECT_EQ(done.wait_for(10s), std::future_status::ready) << "the next check ends the thread";
  watcher.join();
  EXPECT_EQ(log.take(), kLogLine + kLogLine);
}

}  // namespace
}  // namespace orvek::app::signin
