#include "src/signin/jobs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/signin_dir.h"
#include "tests/signin/signin_fixture.h"

namespace orvek::app::signin {
namespace {

using orvek::testing::Reply;
using platform::vault::MemoryStore;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace testing;

const std::string kTicket = "ticket-0123456789abcdef";

class JobsTest : public SigninTest {
 protected:
  // A web sign-in API that mints and exchanges tickets.
  void answer_all() {
    server_.answer("/api/sso/ticket", {.status = 200, .body = R"({"ticket":")" + kTicket + "\"}"});
    server_.answer("/api/sso/client-session",
                   {.status = 200, .body = session_body("user-42", "renewed-refresh-0123456789")});
  }
  std::string bearer() const {
    auto request = last_request_to("/api/sso/ticket");
    if (!request) return "(none)";
    auto it = request->headers.find("authorization");
    return it == request->headers.end() ? "(no header)" : it->second;
  }
  bool lock_left() const { return fs::exists(dir_ / "device.lock"); }
};

TEST_F(JobsTest, MintStoresTheSessionAsTheSharedRecord) {
  answer_all();
  StderrCapture log;
  // Blanks around the token are the page's business: it goes out untrimmed.
  // (Trailing blanks would be lost on the wire: they are no part of a header
  // field's value, so the leading ones show it.)
  SigninResult result = mint_job(dir_, "  access token", maker());
  const std::string lines = log.take();

  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(*result);
  EXPECT_EQ(lines, "[orvek-signin] mint: shared record written\n");
  EXPECT_EQ(bearer(), "Bearer   access token");
  auto exchange = last_request_to("/api/sso/client-session");
  ASSERT_TRUE(exchange);
  EXPECT_EQ(nlohmann::json::parse(exchange->body), (nlohmann::json{{"ticket", kTicket}}));

  auto record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id, "user-42");
  EXPECT_EQ(record->refresh_token, "renewed-refresh-0123456789");
  EXPECT_THAT(*stored(), Not(HasSubstr("session-access")))
      << "the session's access token stays out";
  EXPECT_FALSE(lock_left());
}

TEST_F(JobsTest, AdoptExchangesTheTicketAsGiven) {
  answer_all();
  StderrCapture log;
  SigninResult result = adopt_job(dir_, " " + kTicket, maker());
  EXPECT_EQ(log.take(), "[orvek-signin] adopt: shared record written\n");
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(*result);
  EXPECT_EQ(requests_to("/api/sso/ticket"), 0u);
  auto exchange = last_request_to("/api/sso/client-session");
  ASSERT_TRUE(exchange);
  EXPECT_EQ(nlohmann::json::parse(exchange->body), (nlohmann::json{{"ticket", " " + kTicket}}));
  ASSERT_TRUE(stored_record());
  EXPECT_EQ(stored_record()->user_id, "user-42");
}

// Blank texts are refused before any lock or request.
TEST_F(JobsTest, BlankTextsAreRefusedBeforeLockAndRequest) {
  answer_all();
  const std::string blanks[] = {"", " ", "\t\r\n ", "\u3000\u00a0", "\u2028"};
  for (const std::string& text : blanks) {
    SCOPED_TRACE(::testing::PrintToString(text));
    StderrCapture log;
    SigninResult minted = mint_job(dir_, text, maker());
    SigninResult adopted = adopt_job(dir_, text, maker());
    EXPECT_EQ(log.take(), "[orvek-signin] mint: bad-token\n[orvek-signin] adopt: bad-ticket\n");
    EXPECT_EQ(minted, std::unexpected(SigninCode::kBadToken));
    EXPECT_EQ(adopted, std::unexpected(SigninCode::kBadTicket));
  }
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_FALSE(fs::exists(dir_)) << "no lock was taken, so no directory was made";
  EXPECT_FALSE(stored());
}

// Every way the web sign-in API can fail, for both requests of a mint.
TEST_F(JobsTest, ApiFailuresAnswerTheirCodeAndWriteNothing) {
  struct Row {
    const char* path;  // the request that fails; the other one succeeds
    Reply reply;
    SigninCode code;
    const char* why;
  };
  const Row rows[] = {
      {"/api/sso/ticket", {.status = 401}, SigninCode::kRefused, "ticket refused"},
      {"/api/sso/ticket", {.status = 403}, SigninCode::kRefused, "ticket forbidden"},
      {"/api/sso/ticket", {.status = 500}, SigninCode::kUnavailable, "ticket server error"},
      {"/api/sso/ticket", {.status = 302}, SigninCode::kUnavailable, "a redirect is no answer"},
      {"/api/sso/ticket",
       {.status = 200, .body = R"({"ticket":"short-ticket"})"},
       SigninCode::kBadReply,
       "ticket shorter than 16 bytes"},
      {"/api/sso/ticket", {.status = 200, .body = "<html>"}, SigninCode::kBadReply, "not JSON"},
      {"/api/sso/ticket",
       {.status = 200, .mode = Reply::Mode::kNeverAnswer},
       SigninCode::kUnavailable,
       "no answer in time"},
      {"/api/sso/client-session", {.status = 401}, SigninCode::kRefused, "session refused"},
      {"/api/sso/client-session", {.status = 503}, SigninCode::kUnavailable, "session outage"},
      {"/api/sso/client-session",
       {.status = 200, .body = R"({"token":"a","refreshToken":"b"})"},
       SigninCode::kBadReply,
       "session without user"},
  };
  head_timeout_ = 400ms;
  store_text(kRecordText);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    answer_all();
    server_.answer(row.path, row.reply);
    StderrCapture log;
    SigninResult result = mint_job(dir_, "access", maker());
    EXPECT_EQ(log.take(), "[orvek-signin] mint: " + std::string(code_text(row.code)) + "\n");
    EXPECT_EQ(result, std::unexpected(row.code));
    EXPECT_EQ(stored(), kRecordText) << "the entry keeps what it held";
    EXPECT_FALSE(lock_left());
  }
}

TEST_F(JobsTest, UnreachableApiIsUnavailable) {
  port_ = 1;  // nobody listens there
  StderrCapture log;
  EXPECT_EQ(mint_job(dir_, "access", maker()), std::unexpected(SigninCode::kUnavailable));
  EXPECT_EQ(adopt_job(dir_, kTicket, maker()), std::unexpected(SigninCode::kUnavailable));
  EXPECT_EQ(log.take(), "[orvek-signin] mint: unavailable\n[orvek-signin] adopt: unavailable\n");
}

// A session that does not make a valid record is not stored, and neither is
// anything when the store fails.
TEST_F(JobsTest, InvalidSessionOrFailedWriteIsNoVault) {
  struct Row {
    std::string user_id;
    std::string refresh;
    bool write_fails;
    const char* why;
  };
  const Row rows[] = {
      {"user 42", "renewed-refresh-0123456789", false, "blank in the user id"},
      {"user\u00e9", "renewed-refresh-0123456789", false, "user id outside ASCII"},
      {std::string(65, 'u'), "renewed-refresh-0123456789", false, "user id too long"},
      {"user-42", "refresh-15chars", false, "refresh token of 15 characters"},
      {"user-42", "renewed refresh 0123456789", false, "blank in the refresh token"},
      {"user-42", "renewed-refresh-0123456789", true, "store refuses the write"},
  };
  store_text(kRecordText);
  server_.answer("/api/sso/ticket", {.status = 200, .body = R"({"ticket":")" + kTicket + "\"}"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    server_.answer("/api/sso/client-session",
                   {.status = 200, .body = session_body(row.user_id, row.refresh)});
    if (row.write_fails) store_.fail(MemoryStore::Op::kWrite, "locked collection");
    StderrCapture log;
    SigninResult minted = mint_job(dir_, "access", maker());
    SigninResult adopted = adopt_job(dir_, kTicket, maker());
    store_.heal(MemoryStore::Op::kWrite);
    EXPECT_EQ(log.take(), "[orvek-signin] mint: no-vault\n[orvek-signin] adopt: no-vault\n");
    EXPECT_EQ(minted, std::unexpected(SigninCode::kNoVault));
    EXPECT_EQ(adopted, std::unexpected(SigninCode::kNoVault));
    EXPECT_EQ(stored(), kRecordText);
    EXPECT_FALSE(lock_left());
  }
}

TEST_F(JobsTest, LockHeldElsewhereIsBusyAndSendsNothing) {
  answer_all();
  auto holder = shared_signin::acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(holder);
  lock_wait_ = 200ms;
  StderrCapture log;
  EXPECT_EQ(mint_job(dir_, "access", maker()), std::unexpected(SigninCode::kBusy));
  EXPECT_EQ(adopt_job(dir_, kTicket, maker()), std::unexpected(SigninCode::kBusy));
  EXPECT_EQ(forget_job(dir_, maker()), std::unexpected(SigninCode::kBusy));
  EXPECT_EQ(log.take(),
            "[orvek-signin] mint: busy\n[orvek-signin] adopt: busy\n[orvek-signin] forget: busy\n");
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_FALSE(stored());
  EXPECT_TRUE(lock_left()) << "the holder's lock is left alone";
}

TEST_F(JobsTest, DirectoryThatCannotBeMadeIsBusy) {
  answer_all();
  fs::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  StderrCapture log;
  EXPECT_EQ(mint_job(dir_ / "file" / "signin", "access", maker()),
            std::unexpected(SigninCode::kBusy));
  EXPECT_EQ(log.take(), "[orvek-signin] mint: busy\n");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(JobsTest, ForgetRemovesTheRecordAndRaisesTheMarker) {
  server_.answer("/api/auth/logout", {.status = 200, .body = "{}"});
  store_text(kRecordText);
  StderrCapture log;
  SigninResult removed = forget_job(dir_, maker());
  const std::int64_t first_marker = shared_signin::read_signed_out_at(dir_);
  SigninResult again = forget_job(dir_, maker());
  EXPECT_EQ(log.take(),
            "[orvek-signin] forget: record removed\n[orvek-signin] forget: no record\n");
  EXPECT_EQ(removed, SigninResult(true));
  EXPECT_EQ(again, SigninResult(false));
  EXPECT_FALSE(stored());
  EXPECT_GT(first_marker, 0);
  EXPECT_GT(shared_signin::read_signed_out_at(dir_), first_marker)
      << "a sign-out with nothing stored raises the marker all the same";
  EXPECT_EQ(requests_to("/api/auth/logout"), 1u);
}

TEST_F(JobsTest, ForgetWithAFailingStoreIsNoVault) {
  for (MemoryStore::Op op : {MemoryStore::Op::kRead, MemoryStore::Op::kRemove}) {
    store_text(kRecordText);
    store_.fail(op, "store unavailable");
    StderrCapture log;
    SigninResult result = forget_job(dir_, maker());
    store_.heal(op);
    EXPECT_EQ(log.take(), "[orvek-signin] forget: no-vault\n");
    EXPECT_EQ(result, std::unexpected(SigninCode::kNoVault));
    EXPECT_EQ(stored(), kRecordText);
  }
}

// The log never carries the texts a job was given or got back.
TEST_F(JobsTest, NoSecretReachesTheLog) {
  answer_all();
  StderrCapture log;
  (void)mint_job(dir_, "access-secret-xyz", maker());
  (void)adopt_job(dir_, kTicket, maker());
  server_.answer("/api/auth/logout", {.status = 200, .body = "{}"});
  (void)forget_job(dir_, maker());
  const std::string lines = log.take();
  for (const char* secret :
       {"access-secret-xyz", kTicket.c_str(), "renewed-refresh", "session-access", "user-42"}) {
    EXPECT_THAT(lines, Not(HasSubstr(secret)));
  }
}

// What the program's own operations work with: the build's entry, the
// Secret Service, a 3 s lock wait and a client with the sign-in settings.
TEST_F(JobsTest, ProductionContexts) {
  struct Row {
    const char* made_by;
    shared_signin::SigninContext context;
    fs::path dir;
  };
  Row rows[] = {
      {"job_context", job_context("/given/dir"), "/given/dir"},
      {"make_signin_context", shared_signin::make_signin_context(), dir_},
  };
  const auto settings = shared_signin::net::signin_client_options();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.made_by);
    const shared_signin::SigninContext& context = row.context;
    EXPECT_EQ(context.vault, shared_signin::vault_entry_ids());
    EXPECT_EQ(context.vault,
              (shared_signin::VaultIds{std::string(build::kVaultService), "shared"}));
    EXPECT_EQ(context.dir, row.dir);
    EXPECT_EQ(context.lock_wait, std::chrono::milliseconds(3000));
    EXPECT_EQ(context.store, &platform::vault::secret_service_store());
    ASSERT_NE(context.client, nullptr);
    const platform::http::ClientOptions& options = context.client->options();
    EXPECT_EQ(options.user_agent, settings.user_agent);
    EXPECT_EQ(options.connect_timeout, settings.connect_timeout);
    EXPECT_EQ(options.head_timeout, settings.head_timeout);
    EXPECT_EQ(options.body_timeout, settings.body_timeout);
  }
  EXPECT_NE(rows[0].context.client.get(), rows[1].context.client.get())
      << "each context its own client";
  EXPECT_FALSE(fs::exists(dir_)) << "building a context creates nothing";
}

TEST(SigninCodes, ApiErrorsMapToPageCodes) {
  using shared_signin::net::SignInApiError;
  EXPECT_EQ(code_text(api_code(SignInApiError::kRefused)), "refused");
  EXPECT_EQ(code_text(api_code(SignInApiError::kOffline)), "unavailable");
  EXPECT_EQ(code_text(api_code(SignInApiError::kMalformed)), "bad-reply");
}

}  // namespace
}  // namespace orvek::app::signin
