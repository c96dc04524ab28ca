/*
 * Drives the five sign-in commands against a scripted server, an in-memory vault and recording
 * windows, and compares their replies, log lines, stored record and sign-out marker with what is
 * expected. Commands that need a job are run to their end by run_task and get the job's context
 * from a maker; the state query answers directly. Sign-out leaves its mark in two places, the
 * marker file under dir_ and the process-wide LAST_SEEN_SIGNOUT, and several tests check that the
 * two agree or stay untouched. The last test reaches the same commands by name through the
 * dispatcher.
 */
#include "src/signin/commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/sign_out.h"
#include "shared-signin/src/signin_dir.h"
#include "src/signin/switch.h"
#include "tests/app/fake_shell.h"
#include "tests/signin/fake_window.h"
#include "tests/signin/signin_fixture.h"

namespace orvek::app::signin {
namespace {

using nlohmann::json;
using platform::vault::MemoryStore;
using namespace testing;

const std::string kTicket = "ticket-0123456789abcdef";
// The reset tests expect exactly this text as the navigation target, whatever page the window
// showed before, so it has to stay equal to the address the command loads.
const std::string kPanel = "https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13";

Reply code(const char* text) { return std::unexpected(std::string(text)); }

class CommandsTest : public SigninTest {
 protected:
  void SetUp() override {
    SigninTest::SetUp();
    // The pieces join to {"ticket":"ticket-0123456789abcdef"}; the raw string stops after the
    // value's opening quote, and the last piece supplies the closing one.
    server_.answer("/api/sso/ticket", {.status = 200, .body = R"({"ticket":")" + kTicket + "\"}"});
    server_.answer("/api/sso/client-session",
                   {.status = 200, .body = session_body("user-42", "renewed-refresh-0123456789")});
    server_.answer("/api/auth/logout", {.status = 200, .body = "{}"});
    // One atomic for the whole process: without the reset here and in TearDown, a value such as
    // 99999 from one test would be the starting point of the next.
    LAST_SEEN_SIGNOUT.store(0);
  }
  void TearDown() override {
    LAST_SEEN_SIGNOUT.store(0);
    SigninTest::TearDown();
  }
  // Job contexts that cannot be built: the job ends with an exception.
  static ContextMaker broken_maker() {
    // The body only throws, so without the written return type the lambda would return void and
    // not fit a context maker.
    return [](const fs::path&) -> shared_signin::SigninContext {
      throw std::runtime_error("no context");
    };
  }
};

// Every command but forget answers "no" to anything but the main window on the
// panel host over https, and does nothing else.
TEST_F(CommandsTest, OnlyTheOwnPageIsServed) {
  struct Row {
    std::string label;
    std::string url;
    const char* why;
  };
  const Row rows[] = {
      {"orvek-muldra-1", kPanel, "a further window on the panel page"},
      {"main", "https://other.orvek.example/app/ternavo", "the main window on another host"},
      {"main", "http://app.orvek.example/app/ternavo", "the panel host without TLS"},
      {"main", "about:blank", "no host at all"},
  };
  // A valid record is in place, so a sign-out that slipped past the page check would have
  // something to remove and be seen below.
  store_text(kRecordText);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    auto window = std::make_shared<RecordingWindow>(row.label, row.url);
    StderrCapture log;
    EXPECT_EQ(run_task(signin_mint(window, "access", maker())), code("no"));
    EXPECT_EQ(run_task(signin_share(window, kTicket, maker())), code("no"));
    // Takes the window and the store directly and answers at once; the others go through run_task
    // with a maker.
    EXPECT_EQ(signin_state(*window, store_), code("no"));
    EXPECT_EQ(run_task(signin_forget_here(window, maker())), code("no"));
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(window->view().clearings(), 0);
    EXPECT_TRUE(window->view().navigations().empty());
  }
  auto gone = own_page();
  gone->view().gone = true;
  EXPECT_EQ(run_task(signin_mint(gone, "access", maker())), code("no"))
      << "a webview whose address cannot be read is not the own page";
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(stored(), kRecordText);
  EXPECT_EQ(shared_signin::read_signed_out_at(dir_), 0);

  // Sign-out everywhere reads no window: any page the capability lets call it may.
  EXPECT_EQ(run_task(signin_forget(maker())), Reply(true));
  EXPECT_FALSE(stored());
}

TEST_F(CommandsTest, MintAndShareAnswerTheirJobsResult) {
  auto window = own_page();
  StderrCapture log;
  EXPECT_EQ(run_task(signin_mint(window, "access", maker())), Reply(true));
  // Spaces alone count as no ticket. The two refusals come after a good mint, and the check of the
  // record below shows that they left it in place.
  EXPECT_EQ(run_task(signin_share(window, "   ", maker())), code("bad-ticket"));
  EXPECT_EQ(run_task(signin_mint(window, "", maker())), code("bad-token"));
  EXPECT_EQ(log.take(),
            "[orvek-signin] mint: shared record written\n[orvek-signin] adopt: bad-ticket\n"
            "[orvek-signin] mint: bad-token\n");
  ASSERT_TRUE(stored_record());
  // user-42 comes from the session answer set in SetUp, not from the access text passed in.
  EXPECT_EQ(stored_record()->user_id, "user-42");
}

// The switch is read on every call: only "0", trimmed, turns sharing off.
TEST_F(CommandsTest, SharingSwitchDecidesWhetherMintRuns) {
  struct Row {
    const char* value;  // nullptr: unset
    bool on;
  };
  const Row rows[] = {{nullptr, true}, {"0", false},   {" 0\n", false}, {"\u30000\u3000", false},
                      {"", true},      {"00", true},   {"false", true}, {"off", true},
                      {"1", true},     {"\xff", true}, {"0 0", true}};
  auto window = own_page();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value ? ::testing::PrintToString(std::string(row.value)) : "(unset)");
    if (row.value) {
      ::setenv("ORVEK_SHARED_SIGNIN", row.value, 1);
    } else {
      ::unsetenv("ORVEK_SHARED_SIGNIN");
    }
    EXPECT_EQ(shared_signin_enabled(), row.on);
    // The server's count runs on over all rows, so the difference to this value is what one row
    // caused.
    const std::size_t before = requests_to("/api/sso/ticket");
    StderrCapture log;
    Reply reply = run_task(signin_mint(window, "access", maker()));
    std::string lines = log.take();
    EXPECT_EQ(requests_to("/api/sso/ticket") - before, row.on ? 1u : 0u);
    if (row.on) {
      EXPECT_EQ(reply, Reply(true));
    } else {
      EXPECT_EQ(reply, Reply(false));
      EXPECT_EQ(lines, "") << "sharing off logs nothing";
    }
  }
}

TEST_F(CommandsTest, SharingOffAnswersFalseAndTouchesNothing) {
  ::setenv("ORVEK_SHARED_SIGNIN", "0", 1);
  store_text(kRecordText);
  auto window = own_page();
  StderrCapture log;
  EXPECT_EQ(run_task(signin_share(window, kTicket, maker())), Reply(false));
  EXPECT_EQ(run_task(signin_forget(maker())), Reply(false));
  EXPECT_EQ(signin_state(*window, store_), Reply(json{{"signed_in", false}}))
      << "the stored record is not even read";
  EXPECT_EQ(log.take(), "");
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(stored(), kRecordText);
  // Taking the device lock would have created this directory, so its absence shows that no job got
  // that far.
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(CommandsTest, JobWithoutResultIsWorker) {
  auto window = own_page();
  EXPECT_EQ(run_task(signin_mint(window, "access", broken_maker())), code("worker"));
  EXPECT_EQ(run_task(signin_share(window, kTicket, broken_maker())), code("worker"));
  EXPECT_EQ(run_task(signin_forget(broken_maker())), code("worker"));
  // A value unlike 0, so both a reset and a newly read marker would be noticed. forget_here stops
  // at the failed job, before the watch value and the page are touched.
  LAST_SEEN_SIGNOUT.store(77);
  EXPECT_EQ(run_task(signin_forget_here(window, broken_maker())), code("worker"));
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), 77);
  EXPECT_EQ(window->view().clearings(), 0);
}

TEST_F(CommandsTest, StateTellsWhetherAValidRecordIsStored) {
  struct Row {
    std::optional<std::string> text;
    bool read_fails;
    bool signed_in;
    const char* why;
  };
  const Row rows[] = {
      {std::nullopt, false, false, "no entry"},
      {kRecordText, false, true, "a valid record"},
      {R"({"v":1,"user_id":"u","refresh_token":"short","updated_at":5})", false, false,
       "a record that breaks the rules"},
      {"not json", false, false, "text that is no record"},
      {kRecordText, true, false, "a store that cannot be read"},
  };
  auto window = own_page();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Local to the row, so neither the record nor the failure set below reaches the next one.
    MemoryStore store;
    if (row.text) {
      auto entry = shared_signin::open_vault_entry(shared_signin::vault_entry_ids().service,
                                                   shared_signin::vault_entry_ids().account);
      ASSERT_TRUE(entry);
      ASSERT_TRUE(store.write(entry->key, entry->target_name, *row.text));
    }
    // Set after the write, so the record is there and the false comes from the failed read alone.
    if (row.read_fails) store.fail(MemoryStore::Op::kRead, "locked");
    StderrCapture log;
    Reply reply = signin_state(*window, store);
    EXPECT_EQ(log.take(), "");
    // Even a failed read is a plain value for the page, signed_in false, not an error code.
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->dump(), row.signed_in ? R"({"signed_in":true})" : R"({"signed_in":false})");
  }
  EXPECT_FALSE(fs::exists(dir_)) << "no lock is taken";
}

TEST_F(CommandsTest, ForgetHereSignsOutThenResetsThePage) {
  store_text(kRecordText);
  // Opened elsewhere on the panel host; the reset always loads the built-in address.
  auto window = std::make_shared<RecordingWindow>("main", "https://app.orvek.example/other?x=1");
  StderrCapture log;
  Reply reply = run_task(signin_forget_here(window, maker()));
  EXPECT_EQ(log.take(),
            "[orvek-signin] forget: record removed\n"
            "[orvek-signin] forget: this app clears its cookies now\n");
  EXPECT_EQ(reply, Reply(true));
  EXPECT_FALSE(stored());
  const std::int64_t marker = shared_signin::read_signed_out_at(dir_);
  EXPECT_GT(marker, 0);
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), marker) << "its own sign-out is no news to the watch";
  // Order matters: navigating first would send the old cookies with the page load.
  EXPECT_EQ(window->view().events(), (std::vector<std::string>{"clear", "navigate " + kPanel}))
      << "cleared before the panel page loads";
}

TEST_F(CommandsTest, ForgetHereWithSharingOffStillResetsThePage) {
  ::setenv("ORVEK_SHARED_SIGNIN", "0", 1);
  fs::create_directories(dir_);
  ASSERT_TRUE(shared_signin::write_signed_out_at(dir_, 12345));
  // Higher than the marker on disk, so a rule that only lets the value grow would keep 99999 and
  // fail here.
  LAST_SEEN_SIGNOUT.store(99999);
  auto window = own_page();
  window->view().fail_clearing = true;  // ignored: the page is loaded all the same
  StderrCapture log;
  Reply reply = run_task(signin_forget_here(window, maker()));
  EXPECT_EQ(log.take(), "[orvek-signin] forget: this app clears its cookies now\n");
  EXPECT_EQ(reply, Reply(false));
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), 12345) << "set, also lower, to the marker read then";
  EXPECT_EQ(shared_signin::read_signed_out_at(dir_), 12345) << "no sign-out ran";
  EXPECT_EQ(window->view().events(), (std::vector<std::string>{"clear", "navigate " + kPanel}));

  window->view().refuse_navigation = true;
  EXPECT_EQ(run_task(signin_forget_here(window, maker())), Reply(false))
      << "a refused navigation does not change the answer";
}

TEST_F(CommandsTest, ForgetHereThatCannotSignOutLeavesEverything) {
  store_text(kRecordText);
  LAST_SEEN_SIGNOUT.store(5);
  auto holder = shared_signin::acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(holder);
  lock_wait_ = 200ms;
  auto window = own_page();
  StderrCapture log;
  EXPECT_EQ(run_task(signin_forget_here(window, maker())), code("busy"));
  // With the lock free, the second call gets past it and fails at a later stage, removing the
  // record.
  holder->release();
  store_.fail(MemoryStore::Op::kRemove, "locked");
  EXPECT_EQ(run_task(signin_forget_here(window, maker())), code("no-vault"));
  EXPECT_EQ(log.take(), "[orvek-signin] forget: busy\n[orvek-signin] forget: no-vault\n");
  EXPECT_EQ(LAST_SEEN_SIGNOUT.load(), 5);
  EXPECT_EQ(window->view().clearings(), 0);
  EXPECT_TRUE(window->view().navigations().empty());
}

// The dispatcher hands the five names to these bodies.
TEST_F(CommandsTest, DispatcherRoutesTheFiveCommands) {
  ::setenv("ORVEK_SHARED_SIGNIN", "0", 1);  // keeps the production store and API out of reach
  auto app = std::make_shared<app::testing::FakeApp>(platform::shell::Manifest{});
  platform::shell::WindowSettings settings;
  settings.label = "main";
  settings.url = platform::shell::WebviewUrl::external(kPanel);
  auto main = std::make_shared<app::testing::FakeWindow>(settings);
  // Same address, other label: the label alone makes this window a foreign caller.
  settings.label = "orvek-muldra-2";
  auto further = std::make_shared<app::testing::FakeWindow>(settings);

  struct Row {
    const char* name;
    json args;
    std::shared_ptr<app::testing::FakeWindow> window;
    Reply expected;
  };
  // With sharing off, a served command answers false, or signed_in false for the state. The "no"
  // rows show that the page check comes before the switch; forget answers false even from the
  // further window, as it checks no page.
  const Row rows[] = {
      {"orvek_signin_state", json::object(), main, Reply(json{{"signed_in", false}})},
      {"orvek_signin_state", json::object(), further, code("no")},
      {"orvek_signin_mint", {{"access", "a"}}, main, Reply(false)},
      {"orvek_signin_mint", {{"access", "a"}}, further, code("no")},
      {"orvek_signin_share", {{"ticket", "t"}}, main, Reply(false)},
      {"orvek_signin_forget", json::object(), further, Reply(false)},
      {"orvek_signin_forget_here", json::object(), main, Reply(false)},
      {"orvek_signin_forget_here", json::object(), further, code("no")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " from " + row.window->label());
    StderrCapture log;
    // handled tells whether the dispatcher took the name; the reply is optional, hence the second
    // assertion before it is read.
    auto result = app::testing::call_command(app, row.name, row.args, row.window);
    log.take();
    ASSERT_TRUE(result.handled);
    ASSERT_TRUE(result.reply.has_value());
    EXPECT_EQ(*result.reply, row.expected);
  }
  EXPECT_EQ(main->fake_webview()->current_url(), kPanel) << "forget_here loaded the panel page";

  // Arguments are read before the own-page check: a foreign caller without
  // `access` hears about the argument, not "no".
  auto missing = app::testing::call_command(app, "orvek_signin_mint", json::object(), further);
  ASSERT_TRUE(missing.reply.has_value());
  ASSERT_FALSE(missing.reply->has_value());
  // The exact wording is left open; it just has to name the argument.
  EXPECT_NE(missing.reply->error(), "no");
  EXPECT_THAT(missing.reply->error(), ::testing::HasSubstr("access"));
}

}  // namespace
}  // namespace orvek::app::signin
