/*
 * Runs the whole sign-out against an in-memory store, a private directory and a local HTTPS
 * server. The expected sequence is to take the device lock, read the record, send the logout,
 * delete the entry and raise the marker. Each test breaks or blocks one of these steps and checks
 * which effects still happen. The store, the server's request log and the directory last for one
 * test, so loops inside a test see what earlier passes left.
 */
#include "shared-signin/src/sign_out.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "platform/vault/memory_store.h"
#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/record.h"
#include "shared-signin/src/signin_dir.h"
#include "tests/http/https_test_server.h"

namespace orvek::shared_signin {
namespace {

using platform::vault::MemoryStore;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kRecordText =
    R"({"v":1,"user_id":"user-7","refresh_token":"refresh-token-0123456789","updated_at":5})";

// Holds everything a sign-out touches. context_ points to store_, so the fixture must outlive any
// call made with it.
class SignOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep runs in parallel apart. Removing the directory first clears
    // what a killed run with the same id may have left.
    dir_ = fs::path(::testing::TempDir()) /
           ("sign-out-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    server_.answer("/api/auth/logout", {.status = 200, .body = "{}"});
    context_.vault = vault_entry_ids();
    context_.dir = dir_;
    context_.store = &store_;
    connect_client(server_.port());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The production client settings, with the web host sent to `port` on loopback.
  void connect_client(int port) {
    auto options = net::signin_client_options();
    options.ca_file = server_.ca_file();
    // The request still names the web host on port 443; only the connection goes elsewhere. The
    // test server's CA file is set for the certificate check.
    options.connect_to = {std::string(build::kWebHost) + ":443:127.0.0.1:" + std::to_string(port)};
    auto client = platform::http::Client::create(std::move(options));
    // A failed ASSERT in a helper leaves the helper but not the calling test.
    ASSERT_TRUE(client);
    context_.client = std::move(*client);
  }

  void store_text(const std::string& text) {
    auto entry = open_vault_entry(context_.vault.service, context_.vault.account);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(store_.write(entry->key, entry->target_name, text));
  }
  std::optional<std::string> stored() {
    auto entry = open_vault_entry(context_.vault.service, context_.vault.account);
    return store_.peek(entry->key);
  }
  std::size_t logouts() {
    std::size_t n = 0;
    // The comparison adds 1 for a logout and 0 for anything else.
    for (const auto& r : server_.requests()) n += r.path == "/api/auth/logout";
    return n;
  }

  fs::path dir_;
  MemoryStore store_;
  orvek::testing::HttpsTestServer server_;
  SigninContext context_;
};

TEST_F(SignOutTest, StoredRecordIsLoggedOutDeletedAndTheMarkerRaised) {
  store_text(kRecordText);
  // Taken before the call, so that the marker can be bracketed between two clock readings without
  // knowing its exact value.
  const auto before = now_ms();
  auto result = sign_out_everywhere(context_);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result) << "a record existed";
  EXPECT_FALSE(stored());
  EXPECT_GE(read_signed_out_at(dir_), before);
  EXPECT_LE(read_signed_out_at(dir_), now_ms()) << "no marker before: the current time";
  EXPECT_FALSE(fs::exists(dir_ / "device.lock"));

  auto requests = server_.requests();
  // Must stop the test on an empty list, because the next lines index the first element.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  // Compared as parsed JSON, so member order and spacing in the body do not matter.
  EXPECT_EQ(nlohmann::json::parse(requests[0].body),
            (nlohmann::json{{"everywhere", true}, {"refreshToken", "refresh-token-0123456789"}}));
}

TEST_F(SignOutTest, WithoutAValidRecordNoRequestIsSentButTheRestHappens) {
  for (std::optional<std::string> text :
       {std::optional<std::string>{}, std::optional<std::string>{"not a record"}}) {
    SCOPED_TRACE(text.value_or("(no entry)"));
    if (text) store_text(*text);
    auto result = sign_out_everywhere(context_);
    ASSERT_TRUE(result);
    // The answer says whether a valid record was found: a stored text that does not parse gives
    // false, yet its entry is deleted all the same.
    EXPECT_FALSE(*result);
    EXPECT_FALSE(stored());
    EXPECT_GT(read_signed_out_at(dir_), 0);
  }
  EXPECT_EQ(logouts(), 0u);
}

TEST_F(SignOutTest, UnreachableWebApplicationStillSignsOutLocally) {
  // A port nobody listens on: the logout fails and is ignored.
  connect_client(1);
  store_text(kRecordText);
  auto result = sign_out_everywhere(context_);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);
  EXPECT_FALSE(stored());
  EXPECT_GT(read_signed_out_at(dir_), 0);
}

TEST_F(SignOutTest, LogoutReplyIsNeverRead) {
  // Takes the place of the 200 reply from SetUp. Both the status and the body are bad, and neither
  // changes the outcome.
  server_.answer("/api/auth/logout", {.status = 500, .body = "not json"});
  store_text(kRecordText);
  auto result = sign_out_everywhere(context_);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);
  EXPECT_EQ(logouts(), 1u);
  EXPECT_FALSE(stored());
}

// A marker that is a link (planted to make the sign-out overwrite another file)
// is neither read nor written through.
TEST_F(SignOutTest, MarkerLinkIsNotFollowed) {
  // SetUp only removes the directory, so it has to be made before anything is placed in it.
  ASSERT_TRUE(make_private_dir(dir_));
  const auto victim = dir_ / "victim";
  std::ofstream(victim) << "9000\n";
  fs::create_symlink(victim, dir_ / "signed-out-at");
  // Following the link would give 9000, so 0 shows that it was refused.
  EXPECT_EQ(read_signed_out_at(dir_), 0);
  ASSERT_TRUE(sign_out_everywhere(context_));
  std::ifstream in(victim);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "9000\n");
}

TEST_F(SignOutTest, MarkerAlwaysRises) {
  ASSERT_TRUE(make_private_dir(dir_));
  // One hour ahead of the clock, so the current time can't serve as the new marker and each
  // sign-out must add 1 to the stored value.
  const std::int64_t future = now_ms() + 3'600'000;
  ASSERT_TRUE(write_signed_out_at(dir_, future));
  ASSERT_TRUE(sign_out_everywhere(context_));
  EXPECT_EQ(read_signed_out_at(dir_), future + 1);
  ASSERT_TRUE(sign_out_everywhere(context_));
  EXPECT_EQ(read_signed_out_at(dir_), future + 2);

  std::ifstream in(dir_ / "signed-out-at");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, std::to_string(future + 2) + "\n");
}

TEST_F(SignOutTest, LockHeldElsewhereIsBusyAndChangesNothing) {
  store_text(kRecordText);
  // No waiting is needed because nobody holds the lock yet. The guard stays alive to the end of
  // the test, so the sign-out finds the lock taken throughout.
  auto holder = acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(holder);
  // Keeps the test short: the call gives up after this wait and reports busy.
  context_.lock_wait = 200ms;
  auto result = sign_out_everywhere(context_);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), SignOutError::busy);
  EXPECT_EQ(stored(), kRecordText);
  EXPECT_EQ(read_signed_out_at(dir_), 0);
  EXPECT_EQ(logouts(), 0u);
}

TEST_F(SignOutTest, StoreFailuresAreNoVaultAndReleaseTheLock) {
  struct Row {
    MemoryStore::Op op;
    std::size_t logouts;
    const char* why;
  };
  // The logout counts show the order of steps: a failing read stops before the request, a failing
  // delete comes after it.
  const Row rows[] = {
      {MemoryStore::Op::kRead, 0, "read fails: nothing sent, nothing deleted"},
      {MemoryStore::Op::kRemove, 1, "delete fails: the logout is already sent"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The server's log grows over both rows, so each row counts only the difference.
    const auto sent_before = logouts();
    store_text(kRecordText);
    store_.fail(row.op, "store unavailable");
    auto result = sign_out_everywhere(context_);
    // The next row needs a working read to get as far as the delete.
    store_.heal(row.op);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), SignOutError::no_vault);
    EXPECT_EQ(stored(), kRecordText);
    EXPECT_EQ(read_signed_out_at(dir_), 0) << "the marker is not raised";
    EXPECT_FALSE(fs::exists(dir_ / "device.lock"));
    EXPECT_EQ(logouts() - sent_before, row.logouts);
  }
}

}  // namespace
}  // namespace orvek::shared_signin
