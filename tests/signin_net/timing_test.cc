// The sign-in client's own time limits, at their production values. Each test
// waits about 8 s; the upper margins are generous because the machine is shared.
#include <gtest/gtest.h>

#include <chrono>

#include "shared-signin/src/net/requests.h"
#include "tests/signin_net/api_fixture.h"

namespace orvek::shared_signin::net {
namespace {

using namespace std::chrono_literals;
using orvek::testing::Reply;
using Clock = std::chrono::steady_clock;

TEST_F(ApiTest, HeadThenStallIsMalformedAtTheBodyLimit) {
  server_.answer("/api/sso/ticket",
                 {.status = 200, .body = "{}", .mode = Reply::Mode::kStallAfterHead});
  const auto start = Clock::now();
  const auto ticket = mint_ticket(*client_, "access");
  const auto elapsed = Clock::now() - start;
  ASSERT_FALSE(ticket.has_value());
  EXPECT_EQ(ticket.error(), SignInApiError::kMalformed);
  EXPECT_GE(elapsed, 8s);
  EXPECT_LT(elapsed, 12s);
}

TEST_F(ApiTest, NoAnswerIsOfflineAtTheHeadLimit) {
  server_.answer("/api/sso/client-session", {.mode = Reply::Mode::kNeverAnswer});
  const auto start = Clock::now();
  const auto session = client_session(*client_, "ticket");
  const auto elapsed = Clock::now() - start;
  ASSERT_FALSE(session.has_value());
  EXPECT_EQ(session.error(), SignInApiError::kOffline);
  EXPECT_GE(elapsed, 8s);
  EXPECT_LT(elapsed, 12s);
}

// Only a success body is read: a stalled body of any other reply holds nobody.
TEST_F(ApiTest, BodiesOfOtherStatusesAreNeverRead) {
  struct Case {
    int status;
    SignInApiError error;
  };
  const Case cases[] = {{401, SignInApiError::kRefused},
                        {403, SignInApiError::kRefused},
                        {500, SignInApiError::kOffline},
                        {302, SignInApiError::kOffline}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.status);
    server_.answer("/api/auth/refresh", {.status = row.status,
                                         .body = "{\"error\":\"text\"}",
                                         .mode = Reply::Mode::kStallAfterHead});
    const auto start = Clock::now();
    const auto tokens = refresh_tokens(*client_, "refresh");
    EXPECT_LT(Clock::now() - start, 4s);
    ASSERT_FALSE(tokens.has_value());
    EXPECT_EQ(tokens.error(), row.error);
  }
}

// A stalled body of an unread reply does not hold the caller.
TEST_F(ApiTest, LogoutNeverReadsTheBody) {
  server_.answer("/api/auth/logout",
                 {.status = 200, .body = "{}", .mode = Reply::Mode::kStallAfterHead});
  const auto start = Clock::now();
  logout_everywhere(*client_, "rt");
  EXPECT_LT(Clock::now() - start, 4s);
}

}  // namespace
}  // namespace orvek::shared_signin::net
