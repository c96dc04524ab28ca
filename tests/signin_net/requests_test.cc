/*
 * Runs the four sign-in requests against a loopback HTTPS server and checks both what goes out and
 * what each reply turns into. A test sets a canned reply for a path, makes the call through the
 * fixture's client, then compares the result or the requests the server recorded. Status 401 or
 * 403 gives kRefused, a success whose body is unusable gives kMalformed, and other statuses, a
 * missing server or a request that cannot be sent give kOffline. Server and client are new for
 * each test, so recorded requests start empty and pile up only within one.
 */
#include "shared-signin/src/net/requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tests/signin_net/api_fixture.h"

namespace orvek::shared_signin::net {
namespace {

using orvek::testing::Reply;
using E = SignInApiError;

// Exactly 16 bytes, the shortest ticket mint_ticket accepts; TicketReplies tests the boundary.
const std::string kGoodTicket = R"({"ticket":"0123456789abcdef"})";

// Reads the production options untouched. ApiTest overrides ca_file and connect_to on its own
// copy, so only this test would notice if either were set in production.
TEST(SigninClientOptionsTest, Settings) {
  const auto options = signin_client_options();
  EXPECT_EQ(options.user_agent, "OrvekDesktop-Signin/0.1.0");
  EXPECT_EQ(options.connect_timeout, std::chrono::seconds(4));
  EXPECT_EQ(options.head_timeout, std::chrono::seconds(8));
  EXPECT_EQ(options.body_timeout, std::chrono::seconds(8));
  EXPECT_FALSE(options.ca_file.has_value()) << "the system's trust store";
  EXPECT_TRUE(options.connect_to.empty());
  EXPECT_NE(signin_http_client(), nullptr);
}

// What each request puts on the wire, header by header.
TEST_F(ApiTest, ExactRequests) {
  // All four paths get a usable reply up front, because the rows below assert that their call
  // succeeded.
  answer("/api/auth/refresh", 200, R"({"token":"t","refreshToken":"r"})");
  answer("/api/sso/ticket", 200, kGoodTicket);
  answer("/api/sso/client-session", 200, R"({"user":{"id":"u"},"token":"t","refreshToken":"r"})");
  answer("/api/auth/logout", 200, "{}");
  struct Case {
    // True when the request succeeded. logout_everywhere reports nothing, so its row returns true
    // and is judged by the recorded request alone.
    std::function<bool()> call;
    std::string path;
    std::string body;
    std::string authorization;  // empty: no such header
  };
  // Bodies are compared as text, so key order and spacing count. The first token shows that a
  // quote is escaped while the slash and the outer spaces go out unchanged.
  const Case cases[] = {
      {[&] { return refresh_tokens(*client_, " r\"t/+= ").has_value(); }, "/api/auth/refresh",
       R"({"refreshToken":" r\"t/+= "})", ""},
      {[&] { return mint_ticket(*client_, "access token").has_value(); }, "/api/sso/ticket",
       R"({"panel":"ivra-desktop"})", "Bearer access token"},
      {[&] { return client_session(*client_, "tkt").has_value(); }, "/api/sso/client-session",
       R"({"ticket":"tkt"})", ""},
      {[&] {
         logout_everywhere(*client_, "rt");
         return true;
       },
       "/api/auth/logout", R"({"everywhere":true,"refreshToken":"rt"})", ""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& row = cases[i];
    SCOPED_TRACE(row.path);
    ASSERT_TRUE(row.call());
    const auto seen = server_.requests();
    // The server keeps earlier requests, so row 0 expects 1, row 1 expects 2, and so on. This also
    // proves that a call sends a single request.
    ASSERT_EQ(seen.size(), i + 1);
    const auto& request = seen.back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, row.path);
    EXPECT_EQ(request.body, row.body);
    // The full set is compared, so a header too many fails just like a missing one.
    std::multimap<std::string, std::string> expected = {
        {"host", std::string(build::kWebHost)},
        {"user-agent", "OrvekDesktop-Signin/0.1.0"},
        {"accept", "*/*"},
        {"content-type", "application/json"},
        {"content-length", std::to_string(row.body.size())},
    };
    // Rows without a value must not send the header at all: the refresh token and the ticket
    // travel in the body.
    if (!row.authorization.empty()) expected.emplace("authorization", row.authorization);
    EXPECT_EQ(request.headers, expected);
  }
}

// The error rows carry a perfectly good ticket, except 401 with text that is not JSON, to show
// that the body has no say once the status is not a success.
TEST_F(ApiTest, StatusDecidesTheKind) {
  struct Case {
    int status;
    std::string body;
    std::optional<E> error;  // nothing: the ticket is answered
  };
  const Case cases[] = {
      {200, kGoodTicket, std::nullopt},
      {299, kGoodTicket, std::nullopt},
      {400, kGoodTicket, E::kOffline},
      {401, "not json at all", E::kRefused},
      {403, kGoodTicket, E::kRefused},
      {404, kGoodTicket, E::kOffline},
      {500, kGoodTicket, E::kOffline},
      {302, kGoodTicket, E::kOffline},  // a redirect is not followed
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.status);
    answer("/api/sso/ticket", row.status, row.body);
    const auto ticket = mint_ticket(*client_, "access");
    if (row.error) {
      ASSERT_FALSE(ticket.has_value());
      EXPECT_EQ(ticket.error(), *row.error);
    } else {
      EXPECT_EQ(ticket.value(), "0123456789abcdef");
    }
  }
}

// The connection closes inside the body, right after the head: the status
// still decides, and only a 2xx needed the body.
TEST_F(ApiTest, BodyCutShortAfterTheHead) {
  const std::pair<int, E> cases[] = {
      {401, E::kRefused},
      {403, E::kRefused},
      {200, E::kMalformed},
      {500, E::kOffline},
  };
  for (const auto& [status, error] : cases) {
    SCOPED_TRACE(status);
    // Calls the server directly, since the fixture's answer() has no way to set a mode.
    server_.answer(
        "/api/sso/ticket",
        {.status = status, .body = "{\"ticket\"", .mode = Reply::Mode::kShortBodyThenClose});
    // With 200 the head did arrive, so the broken body is kMalformed and not kOffline.
    EXPECT_EQ(mint_ticket(*client_, "access").error(), error);
  }
}

// A ticket has to be a JSON string of at least 16 bytes in an object that makes up the entire
// body. It comes back unchanged, outer spaces included.
TEST_F(ApiTest, TicketReplies) {
  struct Case {
    std::string body;
    std::optional<std::string> ticket;  // nothing: malformed
  };
  // In the two rows counted in bytes, seven "é" of 2 bytes plus "ab" make 16; without the "b" they
  // make 15 and are refused. Text after a complete object also spoils the reply.
  const Case cases[] = {
      {R"({"ticket":"0123456789abcde"})", std::nullopt},  // 15 bytes
      {R"({"ticket":"0123456789abcdef"})", "0123456789abcdef"},
      {R"({"ticket":" with spaces, é  "})", " with spaces, é  "},  // 18 bytes, no character rule
      // The length is counted in bytes: 16 bytes in 9 characters is enough, 15 is not.
      {R"({"ticket":"éééééééab"})", "éééééééab"},
      {R"({"ticket":"éééééééa"})", std::nullopt},
      {R"({"ticket":1234567890123456789})", std::nullopt},
      {R"({"tickets":"0123456789abcdef"})", std::nullopt},
      {R"(["0123456789abcdef"])", std::nullopt},
      {"", std::nullopt},
      {"ticket=0123456789abcdef", std::nullopt},
      {R"({"ticket":"0123456789abcdef"} trailing)", std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.body);
    answer("/api/sso/ticket", 200, row.body);
    const auto ticket = mint_ticket(*client_, "access");
    if (row.ticket) {
      EXPECT_EQ(ticket.value(), *row.ticket);
    } else {
      ASSERT_FALSE(ticket.has_value());
      EXPECT_EQ(ticket.error(), E::kMalformed);
    }
  }
}

// The user id must be a non-empty string, while the two tokens need only be strings and may be
// empty. Unknown members are ignored; a null or missing member makes the whole reply malformed.
TEST_F(ApiTest, ClientSessionReplies) {
  struct Case {
    std::string body;
    std::optional<Session> session;  // nothing: malformed
  };
  const Case cases[] = {
      {R"({"user":{"id":"u1","name":"x"},"token":"at","refreshToken":"rt","more":[1]})",
       Session{"u1", "at", "rt"}},
      {R"({"user":{"id":"u1"},"token":"","refreshToken":""})", Session{"u1", "", ""}},
      {R"({"user":"u1","token":"at","refreshToken":"rt"})", std::nullopt},
      {R"({"user":{"id":""},"token":"at","refreshToken":"rt"})", std::nullopt},
      {R"({"user":{"id":7},"token":"at","refreshToken":"rt"})", std::nullopt},
      {R"({"user":{},"token":"at","refreshToken":"rt"})", std::nullopt},
      {R"({"token":"at","refreshToken":"rt"})", std::nullopt},
      {R"({"user":{"id":"u1"},"refreshToken":"rt"})", std::nullopt},
      {R"({"user":{"id":"u1"},"token":"at","refreshToken":null})", std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.body);
    answer("/api/sso/client-session", 200, row.body);
    const auto session = client_session(*client_, "ticket");
    if (row.session) {
      EXPECT_EQ(session.value(), *row.session);
    } else {
      ASSERT_FALSE(session.has_value());
      EXPECT_EQ(session.error(), E::kMalformed);
    }
  }
}

// Both tokens are required: a reply with only a new access token is malformed, not a partial
// success.
TEST_F(ApiTest, RefreshReplies) {
  struct Case {
    std::string body;
    std::optional<RefreshedTokens> tokens;  // nothing: malformed
  };
  const Case cases[] = {
      {R"({"token":"at","refreshToken":"rt"})", RefreshedTokens{"at", "rt"}},
      {R"({"token":"at"})", std::nullopt},
      {R"({"refreshToken":"rt"})", std::nullopt},
      {R"({"token":1,"refreshToken":"rt"})", std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.body);
    answer("/api/auth/refresh", 200, row.body);
    const auto tokens = refresh_tokens(*client_, "refresh");
    if (row.tokens) {
      EXPECT_EQ(tokens.value(), *row.tokens);
    } else {
      ASSERT_FALSE(tokens.has_value());
      EXPECT_EQ(tokens.error(), E::kMalformed);
    }
  }
  // An empty body would be malformed under a 200; under a 401 the status wins here too.
  answer("/api/auth/refresh", 401, "");
  EXPECT_EQ(refresh_tokens(*client_, "refresh").error(), E::kRefused);
}

TEST_F(ApiTest, AccessTokenAHeaderCannotCarryIsOfflineAndNothingIsSent) {
  // A good ticket is waiting, so a token that did slip through would succeed and fail the test
  // visibly.
  answer("/api/sso/ticket", 200, kGoodTicket);
  // A line break would end the header line early, and DEL is a control character; each is turned
  // down before anything is sent.
  for (const char* token : {"line\nfeed", "carriage\rreturn", "del\x7f"}) {
    SCOPED_TRACE(token);
    EXPECT_EQ(mint_ticket(*client_, token).error(), E::kOffline);
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ApiTest, TextThatIsNotUtf8CannotBeSent) {
  // The byte FF never occurs in UTF-8, so the ticket cannot be put into a JSON body. The caller
  // sees the same error as for an unreachable server.
  EXPECT_EQ(client_session(*client_, "\xFF").error(), E::kOffline);
  EXPECT_TRUE(server_.requests().empty());
}

// The call has no result to check, so the test only shows that a 500 is swallowed and the request
// is not repeated.
TEST_F(ApiTest, LogoutIgnoresAnyOutcome) {
  server_.answer("/api/auth/logout", {.status = 500, .body = "{}"});
  logout_everywhere(*client_, "rt");
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(ApiTest, NoServerIsOffline) {
  platform::http::ClientOptions options = signin_client_options();
  options.ca_file = server_.ca_file();
  // Same host name and CA as the fixture, but port 1, where no server is expected to listen, so
  // the connection itself fails.
  options.connect_to = {std::string(build::kWebHost) + ":443:127.0.0.1:1"};
  auto nowhere = platform::http::Client::create(std::move(options)).value();
  EXPECT_EQ(mint_ticket(*nowhere, "a").error(), E::kOffline);
  // Has only to return: a sign-out without a network must not throw or crash.
  logout_everywhere(*nowhere, "rt");
}

}  // namespace
}  // namespace orvek::shared_signin::net
