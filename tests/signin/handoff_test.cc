#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/signin_dir.h"
#include "shared-signin/src/url/session_url.h"
#include "src/signin/startup.h"
#include "tests/signin/signin_fixture.h"

namespace orvek::app::signin {
namespace {

using orvek::testing::Reply;
using platform::vault::MemoryStore;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace testing;

const std::string kPanel = "https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13";
const std::string kTicket = "ticket/0123456789+abc";
const std::string kRenewed = "renewed-refresh-0123456789";

class HandoffTest : public SigninTest {
 protected:
  void SetUp() override {
    SigninTest::SetUp();
    answer_api();
  }
  // A web sign-in API that renews and mints.
  void answer_api() {
    server_.answer(
        "/api/auth/refresh",
        {.status = 200,
         .body = nlohmann::json{{"token", "fresh-access"}, {"refreshToken", kRenewed}}.dump()});
    server_.answer("/api/sso/ticket", {.status = 200, .body = R"({"ticket":")" + kTicket + "\"}"});
  }
  // Runs the hand-off and answers the start address and the log.
  std::pair<std::string, std::string> start(const std::string& panel = kPanel) {
    shared_signin::SigninContext made = context();
    StderrCapture log;
    std::string address = startup_handoff(made, panel);
    return {address, log.take()};
  }
  static std::string own_signin(const char* reason) {
    return std::string("[orvek-signin] start: own sign-in (") + reason + ")\n";
  }
};

TEST_F(HandoffTest, StoredRecordBecomesATicketHandOff) {
  store_text(kRecordText);
  const auto before = shared_signin::now_ms();
  auto [address, log] = start();
  EXPECT_EQ(log, "[orvek-signin] start: shared session \u2192 ticket hand-off\n");
  EXPECT_EQ(address,
            "https://app.orvek.example/api/sso/session?ticket=ticket%2F0123456789%2Babc"
            "&next=%2Fapp%2Fternavo%3Fstandalone%3D1%26sv%3D1.0.0.13");

  auto renew = last_request_to("/api/auth/refresh");
  ASSERT_TRUE(renew);
  EXPECT_EQ(nlohmann::json::parse(renew->body), (nlohmann::json{{"refreshToken", kRefresh}}));
  auto ticket = last_request_to("/api/sso/ticket");
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->headers.find("authorization")->second, "Bearer fresh-access");

  auto record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id, kUser);
  EXPECT_EQ(record->refresh_token, kRenewed);
  EXPECT_GE(record->updated_at, before);
  EXPECT_FALSE(fs::exists(dir_ / "device.lock"));
  for (const std::string& secret : {kTicket, kRenewed, kRefresh, std::string("fresh-access")}) {
    EXPECT_THAT(log, Not(HasSubstr(secret)));
  }
}

TEST_F(HandoffTest, NextPathComesFromThePanelAddressGiven) {
  store_text(kRecordText);
  auto [address, log] = start("https://app.orvek.example:8443/app/x?q=1#frag");
  EXPECT_EQ(address, shared_signin::url::session_url(
                         kTicket, shared_signin::url::sanitize_next(
                                      "https://app.orvek.example:8443/app/x?q=1#frag")));
}

TEST_F(HandoffTest, NoRecordFallsBackWithoutARequest) {
  for (std::optional<std::string> text :
       {std::optional<std::string>{}, std::optional<std::string>{"{\"v\":2}"}}) {
    SCOPED_TRACE(text.value_or("(no entry)"));
    if (text) store_text(*text);
    auto [address, log] = start();
    EXPECT_EQ(address, kPanel);
    EXPECT_EQ(log, own_signin("no-record"));
  }
  EXPECT_TRUE(server_.requests().empty());
}

// What each failing answer of the two requests does to the stored record.
TEST_F(HandoffTest, RequestFailuresFallBackAndKeepOrDeleteTheRecord) {
  struct Row {
    const char* path;
    Reply reply;
    const char* reason;
    enum { kKept, kRenewedKept, kDeleted } left;
    const char* why;
  };
  const Row rows[] = {
      {"/api/auth/refresh", {.status = 401}, "refused", Row::kDeleted, "refresh refused"},
      {"/api/auth/refresh", {.status = 403}, "refused", Row::kDeleted, "refresh forbidden"},
      {"/api/auth/refresh", {.status = 500}, "offline", Row::kKept, "refresh outage"},
      {"/api/auth/refresh",
       {.status = 200, .body = R"({"token":"fresh-access"})"},
       "offline",
       Row::kKept,
       "refresh reply without refreshToken"},
      {"/api/auth/refresh",
       {.status = 200, .body = "[]"},
       "offline",
       Row::kKept,
       "refresh reply that is no object"},
      {"/api/auth/refresh",
       {.status = 200, .mode = Reply::Mode::kNeverAnswer},
       "offline",
       Row::kKept,
       "refresh never answers"},
      {"/api/sso/ticket", {.status = 403}, "refused", Row::kDeleted, "ticket refused"},
      {"/api/sso/ticket", {.status = 502}, "offline", Row::kRenewedKept, "ticket outage"},
      {"/api/sso/ticket",
       {.status = 200, .body = R"({"ticket":"short"})"},
       "offline",
       Row::kRenewedKept,
       "ticket too short"},
      {"/api/sso/ticket",
       {.status = 200, .mode = Reply::Mode::kNeverAnswer},
       "offline",
       Row::kRenewedKept,
       "ticket times out"},
  };
  head_timeout_ = 400ms;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    answer_api();
    store_text(kRecordText);
    server_.answer(row.path, row.reply);
    auto [address, log] = start();
    EXPECT_EQ(address, kPanel);
    EXPECT_EQ(log, own_signin(row.reason));
    switch (row.left) {
      case Row::kKept:
        EXPECT_EQ(stored(), kRecordText);
        break;
      case Row::kRenewedKept:
        ASSERT_TRUE(stored_record());
        EXPECT_EQ(stored_record()->refresh_token, kRenewed);
        break;
      case Row::kDeleted:
        EXPECT_FALSE(stored());
        break;
    }
    EXPECT_FALSE(fs::exists(dir_ / "device.lock"));
    EXPECT_EQ(shared_signin::read_signed_out_at(dir_), 0) << "a fallback never signs out";
  }
}

TEST_F(HandoffTest, RefusedRecordIsGoneAtTheNextStart) {
  store_text(kRecordText);
  server_.answer("/api/auth/refresh", {.status = 401});
  EXPECT_EQ(start().second, own_signin("refused"));
  EXPECT_EQ(start().second, own_signin("no-record"));
  EXPECT_EQ(requests_to("/api/auth/refresh"), 1u);
}

TEST_F(HandoffTest, RenewedRecordThatBreaksTheRulesIsNoVault) {
  store_text(kRecordText);
  server_.answer(
      "/api/auth/refresh",
      {.status = 200, .body = R"({"token":"fresh-access","refreshToken":"fifteen-chars-x"})"});
  auto [address, log] = start();
  EXPECT_EQ(address, kPanel);
  EXPECT_EQ(log, own_signin("no-vault"));
  EXPECT_EQ(stored(), kRecordText);
  EXPECT_EQ(requests_to("/api/sso/ticket"), 0u);
}

TEST_F(HandoffTest, StoreFailuresAreNoVault) {
  struct Row {
    MemoryStore::Op op;
    std::size_t refreshes;
    const char* why;
  };
  const Row rows[] = {
      {MemoryStore::Op::kRead, 0, "the entry cannot be read"},
      {MemoryStore::Op::kWrite, 1, "the renewed record cannot be written"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const std::size_t before = requests_to("/api/auth/refresh");
    store_text(kRecordText);
    store_.fail(row.op, "collection locked");
    auto [address, log] = start();
    store_.heal(row.op);
    EXPECT_EQ(address, kPanel);
    EXPECT_EQ(log, own_signin("no-vault"));
    EXPECT_EQ(stored(), kRecordText);
    EXPECT_EQ(requests_to("/api/auth/refresh") - before, row.refreshes);
    EXPECT_EQ(requests_to("/api/sso/ticket"), 0u);
  }
}

TEST_F(HandoffTest, LockHeldElsewhereIsBusyAndReadsNothing) {
  store_text(kRecordText);
  store_.fail(MemoryStore::Op::kRead, "would show as no-vault if read");
  auto holder = shared_signin::acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(holder);
  lock_wait_ = 200ms;
  auto [address, log] = start();
  EXPECT_EQ(address, kPanel);
  EXPECT_EQ(log, own_signin("busy"));
  EXPECT_TRUE(server_.requests().empty());
}

TEST(SigninFailureText, OneWordPerReason) {
  EXPECT_EQ(failure_text(SigninFailure::kNoRecord), "no-record");
  EXPECT_EQ(failure_text(SigninFailure::kRefused), "refused");
  EXPECT_EQ(failure_text(SigninFailure::kOffline), "offline");
  EXPECT_EQ(failure_text(SigninFailure::kBusy), "busy");
  EXPECT_EQ(failure_text(SigninFailure::kNoVault), "no-vault");
}

}  // namespace
}  // namespace orvek::app::signin
