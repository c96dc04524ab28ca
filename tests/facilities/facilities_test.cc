// Which calls the facility handlers take, the application facility, sending events, and
// releasing resources.
#include <gtest/gtest.h>

#include "platform/shell/facilities/facility_commands.h"
#include "platform/shell/facilities/handlers.h"
#include "tests/facilities/fake_windows.h"

namespace orvek::platform::shell::facilities {
namespace {

using testing::Caller;
using testing::FakeWindowApp;

// Drives the facility handlers by command name and compares replies and error texts, mostly word
// for word. Apart from the first test, which reads the command table directly, the tests wrap a
// two-window fake application in a Caller that turns a name and JSON arguments into an invocation
// and hands back the answer. Resource and listener ids come out of one reply and go into later
// calls, so the order of calls within a test matters. A set from core_facility_handlers keeps its
// own resources, so an id is only good with the Caller that produced it.
std::shared_ptr<FakeWindowApp> make_app() {
  auto manifest = std::make_shared<Manifest>();
  manifest->product_name = "Orvek-ternavo";
  manifest->version = "1.0.0";
  manifest->identifier = "example.orvek.desktop.ternavo";
  auto app = std::make_shared<FakeWindowApp>(manifest);
  app->add_window("main");
  app->add_window("second");
  return app;
}

// Every open command has a handler, except the two the backend keeps for itself; no closed
// command has one, whatever the authority would say.
TEST(FacilityHandlers, CoverExactlyTheOpenCommands) {
  int handled = 0;
  for (const Facility& facility : core_facilities()) {
    for (const FacilityCommand& command : facility.commands) {
      SCOPED_TRACE(command.name);
      const bool backend = command.name == "event|listen" || command.name == "event|unlisten";
      EXPECT_EQ(has_handler(command.name), command.access == Access::kOpen && !backend);
      handled += has_handler(command.name) ? 1 : 0;
    }
  }
  // The loop compares two properties of the same command and would still pass if a command were
  // dropped, or opened and given a handler together. The fixed total catches that, so it has to
  // change along with the command table.
  EXPECT_EQ(handled, 90);
}

// A handler that declines returns false, which Caller reports as "<not taken>". The near miss
// "window|inner_size_" shows that a name must match as a whole, not by its beginning.
TEST(FacilityHandlers, LeaveOtherCallsToTheNextHandler) {
  Caller caller(make_app(), core_facility_handlers());
  for (const char* name :
       {"window|set_title", "window|maximize", "webview|create_window", "app|default_window_icon",
        "event|listen", "tts_stop", "window|no_such_command", "window|inner_size_"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(caller.call(name, {{"title", "x"}}).error(), "<not taken>");
  }
}

TEST(AppFacility, AnswersWhatTheApplicationIs) {
  Caller caller(make_app(), core_facility_handlers());
  EXPECT_EQ(caller.ok("app|name"), "Orvek-ternavo");
  EXPECT_EQ(caller.ok("app|version"), "1.0.0");
  EXPECT_EQ(caller.ok("app|identifier"), "example.orvek.desktop.ternavo");
  EXPECT_EQ(caller.ok("app|framework_version"), std::string(kFrameworkVersion));
  EXPECT_EQ(caller.ok("app|supports_multiple_windows"), true);
  EXPECT_EQ(caller.ok("app|bundle_type"), nullptr);
}

// A listener id belongs to the page and the event it was registered for.
TEST(AppFacility, ListenersAreRegisteredAndRemovedByThePageThatOwnsThem) {
  Caller caller(make_app(), core_facility_handlers());
  const nlohmann::json first = caller.ok("app|register_listener", {{"event", "theme-changed"}});
  const nlohmann::json second = caller.ok("app|register_listener", {{"event", "theme-changed"}});
  ASSERT_TRUE(first.is_number_unsigned());
  // Registering the same event twice from one page gives two ids, so an id stands for one
  // registration and not for the event name.
  EXPECT_NE(first, second);

  // The wrong event and then the wrong page are tried while the id is still registered. Both must
  // fail without removing it, since the correct removal that follows has to succeed.
  EXPECT_FALSE(caller.call("app|remove_listener", {{"event", "other"}, {"id", first}}));
  EXPECT_FALSE(
      caller.call("app|remove_listener", {{"event", "theme-changed"}, {"id", first}}, "second"));
  EXPECT_EQ(caller.ok("app|remove_listener", {{"event", "theme-changed"}, {"id", first}}), nullptr);
  EXPECT_EQ(caller.error("app|remove_listener", {{"event", "theme-changed"}, {"id", first}}),
            "no listener " + first.dump() + " of `theme-changed`");
  EXPECT_EQ(caller.error("app|register_listener", {{"event", "bad event"}}),
            "invalid event name `bad event`");
  EXPECT_TRUE(caller.error("app|register_listener").find("missing required key event") !=
              std::string::npos);
}

TEST(EventFacility, EmitReachesTheApplicationWithItsPayload) {
  auto app = make_app();
  std::vector<nlohmann::json> heard;
  // The listener writes to heard by reference, and no loop runs here, so the test relies on the
  // payload being delivered before the emit call returns.
  app->listen("orvek://update-progress",
              [&](std::string_view, const nlohmann::json& payload) { heard.push_back(payload); });
  Caller caller(app, core_facility_handlers());
  EXPECT_EQ(
      caller.ok("event|emit", {{"event", "orvek://update-progress"}, {"payload", {{"done", 3}}}}),
      nullptr);
  caller.ok("event|emit", {{"event", "orvek://update-progress"}});
  // A call without a payload reaches the listener as JSON null, so two emits give the object with
  // done 3 and then null.
  EXPECT_EQ(heard, (std::vector<nlohmann::json>{{{"done", 3}}, nullptr}));

  EXPECT_EQ(caller.error("event|emit", {{"event", "has space"}}), "invalid event name `has space`");
  EXPECT_EQ(caller.error("event|emit_to", {{"event", "e"}, {"target", "nowhere"}}),
            "no window or webview labelled `nowhere`");
  // "second" is an existing window, so this refusal is about addressing a single page and differs
  // from the unknown label above.
  EXPECT_EQ(caller.error("event|emit_to", {{"event", "e"}, {"target", "second"}}),
            "event|emit_to: events reach every listening page here; use event|emit");
  EXPECT_NE(caller.error("event|emit_to", {{"event", "e"}, {"target", 3}}).find("`target`"),
            std::string::npos);
  // The two entries come from the successful event|emit calls. The bad name and the three refused
  // targets must have added nothing.
  EXPECT_EQ(app->emitted.size(), 2u) << "a named target must not fall back to every page";
  // A target object of kind Any is accepted and sent like a plain emit, which takes the count from
  // 2 to 3.
  caller.ok("event|emit_to", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"payload", 1}});
  ASSERT_EQ(app->emitted.size(), 3u);
  EXPECT_EQ(app->emitted.back(), std::make_pair(std::string("e"), nlohmann::json(1)));
}

TEST(ResourcesFacility, CloseReleasesOnce) {
  Caller caller(make_app(), core_facility_handlers());
  const nlohmann::json rid =
      caller.ok("image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  EXPECT_EQ(caller.ok("resources|close", {{"rid", rid}}), nullptr);
  EXPECT_EQ(caller.error("resources|close", {{"rid", rid}}),
            "resource id " + rid.dump() + " is invalid");
  // The closed id is dead for the image commands too, with the same message, because both
  // facilities look it up in the same table.
  EXPECT_EQ(caller.error("image|size", {{"rid", rid}}),
            "resource id " + rid.dump() + " is invalid");
  EXPECT_FALSE(caller.call("resources|close", {{"rid", -1}}));
}

// Two handler sets (two applications) do not share resources.
TEST(ResourcesFacility, EachHandlerSetHasItsOwnTable) {
  auto app = make_app();
  Caller one(app, core_facility_handlers());
  Caller two(app, core_facility_handlers());
  const nlohmann::json rid =
      one.ok("image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  // Both callers use the same application, so only the handler sets differ. Nothing was created
  // through two, so the id finds nothing there whatever its number is.
  EXPECT_FALSE(two.call("image|size", {{"rid", rid}}));
}

}  // namespace
}  // namespace orvek::platform::shell::facilities
