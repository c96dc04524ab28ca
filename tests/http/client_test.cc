// The client against a real TLS server on loopback. The limits here are short
// options of the generic client; the sign-in client's own limits are tested
// with the sign-in requests.
#include "platform/http/client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/http/https_test_server.h"

namespace orvek::platform::http {
namespace {

using namespace std::chrono_literals;
using testing::HttpsTestServer;
using testing::Reply;
using Clock = std::chrono::steady_clock;

// Each test gets its own server, port and record of requests. Clients and responses are locals of
// the test body, so they are gone before server_ is torn down.
class ClientTest : public ::testing::Test {
 protected:
  // Trusts the test CA unless the caller names another file, which is how the foreign CA case gets
  // through. EXPECT is used because the ASSERT macros need a function returning void; a client
  // that could not be made comes back as null.
  std::unique_ptr<Client> client(ClientOptions options = {}) {
    if (!options.ca_file) options.ca_file = server_.ca_file();
    auto made = Client::create(std::move(options));
    EXPECT_TRUE(made.has_value());
    return made ? std::move(*made) : nullptr;
  }
  // Uses the numeric address, which the certificate also names, so verification passes without any
  // name lookup.
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(server_.port()) + path;
  }

  HttpsTestServer server_;
};

TEST_F(ClientTest, PostCarriesHeadersAndBodyAndGivesStatusAndBody) {
  server_.answer("/echo", Reply{.status = 201, .body = R"({"ok":true})"});
  auto c = client({.user_agent = "Agent/1.0"});
  auto response = c->send(
      {.method = "POST",
       .url = url("/echo"),
       .headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer secret", true}},
       .body = std::string(2000, 'b')});
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->status(), 201);
  EXPECT_EQ(response->read_body().value(), R"({"ok":true})");

  // The server records a request before it prepares the reply, so the entry is already there once
  // send has returned and no waiting is needed.
  const auto seen = server_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/echo");
  EXPECT_EQ(seen[0].body, std::string(2000, 'b'));
  const auto& h = seen[0].headers;
  EXPECT_EQ(h.find("user-agent")->second, "Agent/1.0");
  EXPECT_EQ(h.find("content-type")->second, "application/json");
  EXPECT_EQ(h.find("authorization")->second, "Bearer secret");
  EXPECT_EQ(h.find("content-length")->second, "2000");
  EXPECT_EQ(h.count("expect"), 0u) << "a large body is not held back for 100 Continue";
}

TEST_F(ClientTest, NoUserAgentUnlessConfigured) {
  server_.answer("/a", Reply{.body = "{}"});
  ASSERT_EQ(client()->send({.url = url("/a")})->status(), 200);
  EXPECT_EQ(server_.requests().at(0).headers.count("user-agent"), 0u);
}

TEST_F(ClientTest, CertificateFromAnotherCaIsRefusedBeforeAnyRequest) {
  server_.answer("/a", Reply{.body = "{}"});
  // The server still presents its usual certificate; only the client's trust differs. The
  // handshake fails, so no path, header or body reaches the server and its record stays empty.
  auto response = client({.ca_file = server_.foreign_ca_file()})->send({.url = url("/a")});
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, Error::Kind::kTls);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ClientTest, HostNameIsVerifiedThroughConnectTo) {
  server_.answer("/a", Reply{.body = "{}"});
  const std::string to = ":127.0.0.1:" + std::to_string(server_.port());
  // The certificate names the web host: reaching it under that name works, under another not.
  auto named = client({.connect_to = {"app.orvek.example:443" + to}});
  ASSERT_TRUE(named->send({.url = "https://app.orvek.example/a"}).has_value());
  EXPECT_EQ(server_.requests().at(0).headers.find("host")->second, "app.orvek.example");
  auto other = client({.connect_to = {"other.orvek.example:443" + to}});
  auto refused = other->send({.url = "https://other.orvek.example/a"});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, Error::Kind::kTls);
}

TEST_F(ClientTest, RedirectIsAnAnswerNotFollowed) {
  server_.answer("/from", Reply{.status = 302, .location = "/to"});
  // The target has an answer of its own, so a followed redirect would show up as status 200 and a
  // second recorded request.
  server_.answer("/to", Reply{.body = "{}"});
  auto response = client()->send({.url = url("/from"), .headers = {{"Authorization", "Bearer x"}}});
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status(), 302);
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(ClientTest, HeaderValueWithControlCharacterIsNotSent) {
  server_.answer("/a", Reply{.body = "{}"});
  auto c = client();
  for (const char* value : {"a\nb", "a\rb", "a\x7f"}) {
    auto response = c->send({.url = url("/a"), .headers = {{"Authorization", value}}});
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, Error::Kind::kInvalidRequest);
    // The refused value may be a credential, so the error message must not repeat it.
    EXPECT_EQ(response.error().message.find(value), std::string::npos);
  }
  // This has to come before the next send, which adds a request to the record.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(c->send({.url = url("/a")}).has_value()) << "the client is still usable";
}

TEST_F(ClientTest, NoConnectionIsAConnectError) {
  // Starting a server and deleting it yields a port that was just in use and now has no listener.
  // It sits on the heap so that it can be gone before the request is made.
  HttpsTestServer* gone = new HttpsTestServer;
  const int port = gone->port();
  delete gone;
  auto response = client()->send({.url = "https://127.0.0.1:" + std::to_string(port) + "/a"});
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, Error::Kind::kConnect);
}

// The time limits: generous upper margins, since the machine is shared.
TEST_F(ClientTest, HeadLimitEndsAWaitForAReplyThatNeverComes) {
  server_.answer("/never", Reply{.mode = Reply::Mode::kNeverAnswer});
  const auto start = Clock::now();
  auto response = client({.head_timeout = 1s})->send({.url = url("/never")});
  const auto elapsed = Clock::now() - start;
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, Error::Kind::kTimeout);
  // The lower bound shows that the limit ended the wait, and not some earlier failure.
  EXPECT_GE(elapsed, 1s);
  EXPECT_LT(elapsed, 4s);
}

TEST_F(ClientTest, BodyLimitCountsFromTheStartOfTheRead) {
  server_.answer("/stall", Reply{.body = "{}", .mode = Reply::Mode::kStallAfterHead});
  // The temporary client is destroyed at the end of this statement, so the body read below also
  // shows that a response outlives the client it came from.
  auto response = client({.head_timeout = 1s, .body_timeout = 2s})->send({.url = url("/stall")});
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->status(), 200);
  // Waiting past the head limit before reading takes nothing off the body's own limit.
  std::this_thread::sleep_for(1500ms);
  // The sleep has used 1.5 s. Were the 2 s counted from the head, the read would end after about
  // 0.5 s and miss the lower bound.
  const auto start = Clock::now();
  auto body = response->read_body();
  const auto elapsed = Clock::now() - start;
  ASSERT_FALSE(body.has_value());
  EXPECT_EQ(body.error().kind, Error::Kind::kTimeout);
  EXPECT_GE(elapsed, 2s);
  EXPECT_LT(elapsed, 5s);
}

// A connection that breaks inside the body still gives the head: the status is
// answered, and only the body read fails.
TEST_F(ClientTest, BodyCutShortStillGivesTheStatusAndFailsTheRead) {
  auto c = client();
  // Error statuses are included because a caller must see a 401 or 500 even when its body is lost.
  // Each pass replaces the reply for the same path and keeps the same client.
  for (int status : {200, 401, 500}) {
    SCOPED_TRACE(status);
    server_.answer(
        "/cut",
        Reply{.status = status, .body = "{\"a\":123}", .mode = Reply::Mode::kShortBodyThenClose});
    // The body is 9 bytes and the head promises 109, so the connection closes with 100 still owed.
    auto response = c->send({.url = url("/cut")});
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status(), status);
    auto body = response->read_body();
    ASSERT_FALSE(body.has_value());
    EXPECT_EQ(body.error().kind, Error::Kind::kTransport);
  }
  // The same client has just met three broken connections; a normal exchange must still work after
  // them.
  server_.answer("/a", Reply{.body = "{}"});
  EXPECT_EQ(c->send({.url = url("/a")})->read_body().value(), "{}") << "the client is still usable";
}

TEST_F(ClientTest, ManyThreadsShareOneClient) {
  server_.answer("/a", Reply{.body = "{\"n\":1}"});
  auto c = client();
  std::vector<std::thread> threads;
  // Workers only count successes, and a failed send or read simply leaves the count short. The
  // total is read after the joins: 6 threads times 5 requests makes 30.
  std::atomic<int> good = 0;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        auto response = c->send({.url = url("/a")});
        if (response && response->read_body().value_or("") == "{\"n\":1}") ++good;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good, 30);
  // Exactly 30 at the server as well, so no request was sent twice.
  EXPECT_EQ(server_.requests().size(), 30u);
}

}  // namespace
}  // namespace orvek::platform::http
