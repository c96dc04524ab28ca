// The call path shared by every backend: invoke key, authority, facilities, dispatcher, and
// the reply rules of an invocation.
#include <gtest/gtest.h>

#include <thread>

#include "platform/shell/call_router.h"
#include "tests/shell/fake_app.h"

namespace orvek::platform::shell {
namespace {

using testing::make_call;

// Gives one fixed verdict for all origins and keeps a list of them, so a test can tell a refusal
// apart from a call that did not get as far as the authority.
class FixedAuthority : public CommandAuthority {
 public:
  explicit FixedAuthority(bool admit) : admit_(admit) {}
  std::expected<void, std::string> admit(const CallOrigin& origin) const override {
    seen.push_back(origin);
    if (admit_) return {};
    return std::unexpected(not_allowed_text(origin.command));
  }
  mutable std::vector<CallOrigin> seen;

 private:
  bool admit_;
};

struct Route {
  const char* why;
  std::string command;
  bool key_ok;
  bool admitted;
  // What the page gets: a value's JSON, "err:<text>", or "none" when nothing answers.
  std::string expected;
  bool dispatcher_ran;
};

TEST(CallRouter, EachStageDecidesInOrder) {
  const Route routes[] = {
      {"admitted and handled by the dispatcher", "app_cmd", true, true, "\"app\"", true},
      {"a facility takes its own names before the dispatcher", "facility|get", true, true,
       "\"facility\"", false},
      {"nobody handles it", "ivra_devtools", true, true, "err:Command ivra_devtools not found",
       true},
      {"refused calls reach no handler", "app_cmd", true, false,
       "err:Command app_cmd not allowed by ACL", false},
      {"a call without the key is dropped before the authority", "app_cmd", false, true, "none",
       false},
  };
  for (const Route& row : routes) {
    SCOPED_TRACE(row.why);
    auto authority = std::make_shared<FixedAuthority>(row.admitted);
    bool dispatcher_ran = false;
    CallRouter router(
        "k3y", authority,
        [](Invocation& call) {
          if (call.name() != "facility|get") return false;
          call.resolve("facility");
          return true;
        },
        [&](Invocation& call) {
          // Set before the name is looked at, so the flag means the dispatcher was asked, not that
          // it took the call: ivra_devtools gives true here and still ends in "not found".
          dispatcher_ran = true;
          if (call.name() != "app_cmd") return false;
          call.resolve("app");
          return true;
        });
    auto replies = std::make_shared<std::vector<Reply>>();
    {
      // The inner scope ends the call's life before the replies are counted, because an Invocation
      // that was not answered sends an error when it is destroyed.
      auto call = make_call(row.command, nlohmann::json::object(), replies);
      bool routed = router.route(row.key_ok ? "k3y" : "wrong", call);
      // The result tells whether the key was accepted, not whether a handler succeeded; the
      // refused and the unhandled rows expect true as well.
      EXPECT_EQ(routed, row.key_ok);
      if (!routed) {
        // Nothing ran and nothing answered; the backend then discards the call.
        EXPECT_FALSE(call.answered());
        EXPECT_TRUE(replies->empty());
      }
    }
    // The dropped call has by now answered "ended without a reply" as it was destroyed. That reply
    // comes from the Invocation, not the router, so it is removed before the row is compared with
    // "none".
    if (!row.key_ok) replies->clear();
    EXPECT_EQ(dispatcher_ran, row.dispatcher_ran);
    EXPECT_EQ(authority->seen.size(), row.key_ok ? 1u : 0u);
    if (row.expected == "none") {
      EXPECT_TRUE(replies->empty());
      continue;
    }
    ASSERT_EQ(replies->size(), 1u);
    const Reply& reply = replies->front();
    // dump() keeps the JSON quotes, so the string app compares as "app" with its quotes, while an
    // error is told apart by its err: prefix.
    EXPECT_EQ(reply ? reply->dump() : "err:" + reply.error(), row.expected);
  }
}

TEST(CallRouter, NoAuthorityRefusesEverything) {
  CallRouter router("k", nullptr, nullptr, [](Invocation& call) {
    call.resolve(true);
    return true;
  });
  auto replies = std::make_shared<std::vector<Reply>>();
  {
    auto call = make_call("anything", {}, replies);
    router.route("k", call);
  }
  ASSERT_EQ(replies->size(), 1u);
  EXPECT_EQ(replies->front().error(), "Command anything not allowed by ACL");
}

// A handler that trips over a page's JSON (nlohmann throws on a wrong type)
// answers the call with an error; the process goes on.
TEST(CallRouter, HandlerThatThrowsAnswersWithAnError) {
  auto authority = std::make_shared<FixedAuthority>(true);
  auto throws = [](Invocation& call) -> bool {
    // The JSON value is the number 1, and value() throws type_error on anything but an object, so
    // the comparison is not reached.
    return nlohmann::json(1).value("kind", "") == call.name();
  };
  for (bool in_facilities : {true, false}) {
    SCOPED_TRACE(in_facilities ? "facility handler" : "dispatcher");
    CallRouter router("k", authority, in_facilities ? FacilityHandler(throws) : nullptr,
                      in_facilities ? nullptr : CommandDispatcher(throws));
    auto replies = std::make_shared<std::vector<Reply>>();
    {
      auto call = make_call("event|emit_to", {}, replies);
      EXPECT_TRUE(router.route("k", call));
    }
    ASSERT_EQ(replies->size(), 1u);
    ASSERT_FALSE(replies->front().has_value());
    EXPECT_TRUE(replies->front().error().starts_with("event|emit_to: "))
        << replies->front().error();
  }
}

TEST(CallRouter, KeyIsCheckedWholeAndNeverEmpty) {
  CallRouter router("abcd", nullptr, nullptr, nullptr);
  EXPECT_TRUE(router.accepts("abcd"));
  // In turn: empty, a prefix, one character too long, wrong case, and a difference in the last
  // character alone.
  for (const char* key : {"", "abc", "abcde", "ABCD", "abce"}) EXPECT_FALSE(router.accepts(key));
  // A plain comparison would let "" match ""; a router without a key has to refuse that too.
  CallRouter keyless("", nullptr, nullptr, nullptr);
  EXPECT_FALSE(keyless.accepts(""));
}

TEST(InvokeKey, IsFreshRandomHex) {
  auto a = make_invoke_key();
  auto b = make_invoke_key();
  ASSERT_TRUE(a && b);
  // 32 hex digits carry 4 bits each, 128 bits in all, so two random keys being equal by chance is
  // no practical cause of a failure below.
  EXPECT_EQ(a->size(), 32u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*a, *b);
}

// One answer reaches the page: the first wins, a dropped invocation answers an error, and a
// moved one answers only through its new owner.
TEST(Invocation, AnswersExactlyOnce) {
  auto replies = std::make_shared<std::vector<Reply>>();
  {
    auto call = make_call("cmd", {}, replies);
    call.resolve(1);
    call.reject("late");
    call.resolve(2);
    EXPECT_TRUE(call.answered());
  }
  ASSERT_EQ(replies->size(), 1u);
  EXPECT_EQ(*replies->front(), 1);

  replies->clear();
  { auto call = make_call("forgotten", {}, replies); }
  ASSERT_EQ(replies->size(), 1u);
  EXPECT_EQ(replies->front().error(), "Command forgotten ended without a reply");

  replies->clear();
  {
    auto call = make_call("moved", {}, replies);
    // After the move the old object still goes out of scope here; if it answered then, a second
    // reply would land beside the worker's.
    Invocation owner = std::move(call);
    // join() makes the worker's push_back happen before the test thread reads the vector, which
    // has no lock.
    std::thread([owner = std::move(owner)]() mutable { owner.reject("from a worker"); }).join();
  }
  ASSERT_EQ(replies->size(), 1u);
  EXPECT_EQ(replies->front().error(), "from a worker");

  replies->clear();
  {
    auto first = make_call("first", {}, replies);
    first = make_call("second", {}, replies);  // the unanswered first is dropped, not lost
    first.resolve("done");
  }
  // Dropping first answers during the assignment, before second is resolved, so its error is at
  // index 0.
  ASSERT_EQ(replies->size(), 2u);
  EXPECT_EQ(replies->at(0).error(), "Command first ended without a reply");
  EXPECT_EQ(*replies->at(1), "done");
}

TEST(Invocation, RacingAnswersStillReachThePageOnce) {
  auto replies = std::make_shared<std::vector<Reply>>();
  std::mutex mutex;
  auto app = std::make_shared<testing::FakeApp>();
  CallOrigin origin{"main", "main", "", true, "race"};
  // Built by hand because make_call's sink pushes without a lock. With the mutex, a second answer
  // would be counted instead of corrupting the vector.
  Invocation call(origin, {}, nullptr, nullptr, app, [&](Reply r) {
    std::lock_guard lock(mutex);
    replies->push_back(std::move(r));
  });
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&call, i] { call.resolve(i); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(replies->size(), 1u);
}

TEST(ManagedState, RegistersOncePerType) {
  testing::FakeApp app;
  EXPECT_FALSE(app.state().get<int>().has_value());
  EXPECT_TRUE(app.state().manage(41));
  EXPECT_FALSE(app.state().manage(99));  // the first value stays
  EXPECT_EQ(*app.state().get<int>().value(), 41);
  // A mutex can be neither copied nor moved, so a finished Locked could not be handed over; it has
  // to be built in place.
  struct Locked {
    std::mutex m;
    int n = 3;
  };
  EXPECT_TRUE(app.state().emplace<Locked>());
  EXPECT_EQ(app.state().get<Locked>().value()->n, 3);
}

TEST(ProgramListeners, ReceiveEmittedEventsUntilRemoved) {
  testing::FakeApp app;
  std::vector<std::string> seen;
  ListenerId id = app.listen("a", [&](std::string_view e, const nlohmann::json& p) {
    seen.push_back(std::string(e) + p.dump());
  });
  app.listen("b",
             [&](std::string_view e, const nlohmann::json&) { seen.push_back(std::string(e)); });
  ASSERT_TRUE(app.emit("a", {{"x", 1}}));
  app.unlisten(id);
  // emit still succeeds with no listener for "a" left; the 2 does not show up in seen.
  ASSERT_TRUE(app.emit("a", 2));
  ASSERT_TRUE(app.emit("b", nullptr));
  EXPECT_EQ(seen, (std::vector<std::string>{"a{\"x\":1}", "b"}));
}

}  // namespace
}  // namespace orvek::platform::shell
