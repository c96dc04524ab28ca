// The menu and tray facilities: building menus, item order, look-up by id, item properties,
// the refusals that keep the tree sound, and tray icons with menus released again.
#include <gtest/gtest.h>

#include "platform/shell/facilities/handlers.h"
#include "tests/facilities/fake_windows.h"

namespace orvek::platform::shell::facilities {
namespace {

// Builds menus and tray icons by sending commands to the handlers of a fake application and checks
// replies, refusals and release. A Fixture gives a test its own application and handler set, so
// ids and tray names do not carry over between tests. make returns a new node as a pair, whose
// element 0 is the resource id that later calls take as rid. Nodes are made first, then attached,
// then changed or released, so later expectations depend on the state that earlier calls left
// behind.
struct Fixture {
  std::shared_ptr<testing::FakeWindowApp> app =
      std::make_shared<testing::FakeWindowApp>(std::make_shared<Manifest>());
  // Declared after app because members are initialised in that order and caller copies the
  // pointer.
  testing::Caller caller{app, core_facility_handlers()};
  // Adding the window after caller exists is early enough, because Caller looks it up anew on
  // every call. Without it the commands would run with no window.
  Fixture() { app->add_window("main"); }

  // [rid, id] of a new node.
  nlohmann::json make(const char* kind, nlohmann::json options = nlohmann::json::object()) {
    return caller.ok("menu|new", {{"kind", kind}, {"options", options}});
  }
  // The ids of a menu's items, in order.
  std::vector<std::string> ids(const nlohmann::json& menu) {
    std::vector<std::string> out;
    for (const nlohmann::json& ref : caller.ok("menu|items", {{"rid", menu[0]}})) {
      // Collects the text of an item and not its id, so expectations list "C" and "A", not "c" and
      // "a". The entries of menu|items are pairs of resource id and kind, so the text takes a
      // further call.
      out.push_back(caller.ok("menu|text", {{"rid", ref[0]}}).get<std::string>());
    }
    return out;
  }
};

TEST(MenuFacility, ItemsKeepTheOrderTheyWereAddedIn) {
  Fixture f;
  const nlohmann::json menu = f.make("Menu");
  const nlohmann::json a = f.make("MenuItem", {{"id", "a"}, {"text", "A"}});
  const nlohmann::json b = f.make("MenuItem", {{"id", "b"}, {"text", "B"}});
  const nlohmann::json c = f.make("Check", {{"id", "c"}, {"text", "C"}, {"checked", true}});
  const nlohmann::json d = f.make("MenuItem", {{"id", "d"}, {"text", "D"}});
  EXPECT_EQ(a[1], "a");
  // An item may be given as a bare resource id, like a[0], or as the whole pair that menu|new
  // returned, like b.
  f.caller.ok("menu|append", {{"rid", menu[0]}, {"items", {a[0], b}}});
  f.caller.ok("menu|prepend", {{"rid", menu[0]}, {"items", {c[0]}}});
  // The menu holds C, A, B at this point. Positions count from 0, so inserting at 2 puts D between
  // A and B.
  f.caller.ok("menu|insert", {{"rid", menu[0]}, {"items", {d[0]}}, {"position", 2}});
  EXPECT_EQ(f.ids(menu), (std::vector<std::string>{"C", "A", "D", "B"}));

  const nlohmann::json removed = f.caller.ok("menu|remove_at", {{"rid", menu[0]}, {"position", 1}});
  // Position 1 was A. The reply pairs its resource id with its kind, unlike menu|new, which pairs
  // it with the item's own id.
  EXPECT_EQ(removed, nlohmann::json({a[0], "MenuItem"}));
  // Three items are left, so position 9 is past the end, which answers null and removes nothing.
  // Naming an item that is not there, as below, is an error instead.
  EXPECT_EQ(f.caller.ok("menu|remove_at", {{"rid", menu[0]}, {"position", 9}}), nullptr);
  f.caller.ok("menu|remove", {{"rid", menu[0]}, {"item", c[0]}});
  EXPECT_EQ(f.ids(menu), (std::vector<std::string>{"D", "B"}));
  // Taking c out of the menu did not release it, so its id is still valid and the refusal is about
  // membership.
  EXPECT_EQ(f.caller.error("menu|remove", {{"rid", menu[0]}, {"item", c[0]}}),
            "the item is not in this menu");
}

TEST(MenuFacility, GetFindsItemsInSubmenusById) {
  Fixture f;
  // Built from the inside out, since the items option refers to nodes that already exist.
  const nlohmann::json leaf = f.make("MenuItem", {{"id", "deep"}, {"text", "Deep"}});
  const nlohmann::json sub =
      f.make("Submenu", {{"id", "sub"}, {"text", "Sub"}, {"items", {leaf[0]}}});
  const nlohmann::json menu = f.make("Menu", {{"items", {sub[0]}}});
  // The search starts at the top menu and goes down into the submenu. The page still holds the
  // leaf, so the reply carries the id it already knows.
  EXPECT_EQ(f.caller.ok("menu|get", {{"rid", menu[0]}, {"id", "deep"}}),
            nlohmann::json({leaf[0], "MenuItem"}));
  EXPECT_EQ(f.caller.ok("menu|get", {{"rid", menu[0]}, {"id", "sub"}}),
            nlohmann::json({sub[0], "Submenu"}));
  EXPECT_EQ(f.caller.ok("menu|get", {{"rid", menu[0]}, {"id", "none"}}), nullptr);
  // An item the page had released is held again when the menu hands it out.
  f.caller.ok("resources|close", {{"rid", leaf[0]}});
  const nlohmann::json again = f.caller.ok("menu|get", {{"rid", menu[0]}, {"id", "deep"}});
  // Closing ended only the page's own id. The submenu kept the item alive, so it comes back under
  // a new id with its text intact.
  EXPECT_NE(again[0], leaf[0]);
  EXPECT_EQ(f.caller.ok("menu|text", {{"rid", again[0]}}), "Deep");
}

TEST(MenuFacility, ItemProperties) {
  Fixture f;
  const nlohmann::json item = f.make("MenuItem", {{"text", "Open"}, {"enabled", false}});
  const nlohmann::json check = f.make("Check", {{"text", "Mute"}});
  EXPECT_EQ(f.caller.ok("menu|is_enabled", {{"rid", item[0]}}), false);
  f.caller.ok("menu|set_enabled", {{"rid", item[0]}, {"enabled", true}});
  EXPECT_EQ(f.caller.ok("menu|is_enabled", {{"rid", item[0]}}), true);
  f.caller.ok("menu|set_text", {{"rid", item[0]}, {"text", "Open…"}});
  EXPECT_EQ(f.caller.ok("menu|text", {{"rid", item[0]}}), "Open…");
  // The checked option was left out when this item was made, and it then starts unchecked.
  EXPECT_EQ(f.caller.ok("menu|is_checked", {{"rid", check[0]}}), false);
  f.caller.ok("menu|set_checked", {{"rid", check[0]}, {"checked", true}});
  EXPECT_EQ(f.caller.ok("menu|is_checked", {{"rid", check[0]}}), true);
  EXPECT_EQ(f.caller.error("menu|is_checked", {{"rid", item[0]}}),
            "only a check item has a check mark");

  struct Row {
    const char* accelerator;
    bool valid;
  };
  // A valid accelerator ends in one key after its modifiers. "Ctrl++" is Ctrl with the plus key,
  // while "Ctrl+" has no key at all and "Shift+Ctrl" is made of modifiers only. Hyper is not a
  // known modifier, and function keys are accepted at F24 but not at F25.
  const Row rows[] = {
      {"CmdOrCtrl+Shift+K", true},
      {"Alt+F4", true},
      {"Ctrl++", true},
      {"F24", true},
      {"Ctrl+", false},
      {"Shift+Ctrl", false},
      {"Hyper+K", false},
      {"", false},
      {"F25", false},
      {"Ctrl+Shift+Space", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.accelerator);
    EXPECT_EQ(
        f.caller.call("menu|set_accelerator", {{"rid", item[0]}, {"accelerator", row.accelerator}})
            .has_value(),
        row.valid);
  }
  // Null is accepted although it is no accelerator text, so it does not go through the checks of
  // the rows above.
  EXPECT_EQ(f.caller.ok("menu|set_accelerator", {{"rid", item[0]}, {"accelerator", nullptr}}),
            nullptr);

  const nlohmann::json image =
      f.caller.ok("image|new", {{"rgba", {0, 0, 0, 0}}, {"width", 1}, {"height", 1}});
  // image|new returns a bare resource id, so it is passed whole, where a menu node needs its
  // element 0.
  const nlohmann::json icon = f.make("Icon", {{"text", "Pic"}, {"icon", image}});
  EXPECT_EQ(f.caller.ok("menu|set_icon", {{"rid", icon[0]}, {"icon", nullptr}}), nullptr);
  // The image is valid here; the refusal comes from the kind of the item.
  EXPECT_EQ(f.caller.error("menu|set_icon", {{"rid", item[0]}, {"icon", image}}),
            "only an icon item has an icon");
}

TEST(MenuFacility, RefusalsKeepTheTreeSound) {
  Fixture f;
  const nlohmann::json menu = f.make("Menu");
  const nlohmann::json sub = f.make("Submenu", {{"text", "Sub"}});
  const nlohmann::json inner = f.make("Submenu", {{"text", "Inner"}});
  const nlohmann::json item = f.make("MenuItem", {{"text", "Item"}});
  // With inner inside sub, putting sub into inner would close a loop of two nodes, which a walk
  // down the tree would never leave. The check therefore has to look further than the direct case
  // of sub inside sub.
  f.caller.ok("menu|append", {{"rid", sub[0]}, {"items", {inner[0]}}});
  EXPECT_EQ(f.caller.error("menu|append", {{"rid", inner[0]}, {"items", {sub[0]}}}),
            "a submenu cannot hold itself");
  EXPECT_EQ(f.caller.error("menu|append", {{"rid", sub[0]}, {"items", {sub[0]}}}),
            "a submenu cannot hold itself");
  EXPECT_EQ(f.caller.error("menu|append", {{"rid", sub[0]}, {"items", {menu[0]}}}),
            "a menu cannot be an item; use a submenu");
  // Here the target is at fault and not the item: a plain menu item cannot hold others, so the
  // message names its kind.
  EXPECT_EQ(f.caller.error("menu|append", {{"rid", item[0]}, {"items", {sub[0]}}}),
            "the resource is a menu item, not a menu or submenu");
  EXPECT_EQ(f.caller.error("menu|new", {{"kind", "Radio"}}), "unknown menu kind `Radio`");
  EXPECT_EQ(f.caller.error("menu|new", {{"kind", "Predefined"}, {"options", {{"item", "Dance"}}}}),
            "invalid args `item` for command `menu|new`: a predefined item role is required");
  // The accelerator is checked at creation as well as in menu|set_accelerator, and a bad one makes
  // the whole call fail.
  EXPECT_EQ(
      f.caller.error("menu|new", {{"kind", "MenuItem"}, {"options", {{"accelerator", "Q+"}}}}),
      "invalid args `accelerator` for command `menu|new`: not a valid accelerator");
}

TEST(MenuFacility, DefaultMenuAndShowing) {
  Fixture f;
  const nlohmann::json menu = f.caller.ok("menu|create_default");
  EXPECT_EQ(f.ids(menu), (std::vector<std::string>{"File", "Edit", "View", "Window"}));
  // The inner call lists the top-level entries, and [0][0] is the resource id of the first, File.
  // The outer call lists what File holds, so quit is the whole list of two, and the Quit item is
  // its entry 1.
  const nlohmann::json quit =
      f.caller.ok("menu|items", {{"rid", f.caller.ok("menu|items", {{"rid", menu[0]}})[0][0]}});
  ASSERT_EQ(quit.size(), 2u);
  EXPECT_EQ(quit[1][1], "Predefined");
  EXPECT_EQ(f.caller.ok("menu|text", {{"rid", quit[1][0]}}), "Quit");
  // Showing needs native menus; the macOS application menus do nothing here.
  EXPECT_TRUE(f.caller.error("menu|popup", {{"rid", menu[0]}}).starts_with("menu|popup: "));
  EXPECT_TRUE(f.caller.error("menu|set_as_window_menu", {{"rid", menu[0]}})
                  .starts_with("menu|set_as_window_menu: "));
  // This command succeeds with null, where menu|set_as_window_menu just above must fail.
  EXPECT_EQ(f.caller.ok("menu|set_as_help_menu_for_nsapp", {{"rid", menu[0]}}), nullptr);
}

// A page may create a tray icon with a menu and release both again.
TEST(TrayFacility, CreateFindChangeAndRelease) {
  Fixture f;
  const nlohmann::json menu = f.make("Menu");
  const nlohmann::json image =
      f.caller.ok("image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  const nlohmann::json tray = f.caller.ok(
      "tray|new",
      {{"options",
        {{"id", "main-tray"}, {"icon", image}, {"menu", menu[0]}, {"tooltip", "Ternavo"}}}});
  ASSERT_EQ(tray[1], "main-tray");
  // The answer is the bare resource id, the same one tray|new gave, since the page still holds the
  // tray icon.
  EXPECT_EQ(f.caller.ok("tray|get_by_id", {{"id", "main-tray"}}), tray[0]);
  EXPECT_EQ(f.caller.error("tray|new", {{"options", {{"id", "main-tray"}}}}),
            "a tray icon with the id `main-tray` already exists");

  for (auto [command, args] : std::vector<std::pair<const char*, nlohmann::json>>{
           {"tray|set_icon", {{"icon", nullptr}}},
           {"tray|set_icon_as_template", {{"asTemplate", true}}},
           {"tray|set_icon_with_as_template", {{"icon", image}, {"asTemplate", false}}},
           {"tray|set_menu", {{"menu", nullptr}}},
           {"tray|set_show_menu_on_left_click", {{"onLeft", false}}},
           {"tray|set_temp_dir_path", {{"path", "/tmp"}}},
           {"tray|set_title", {{"title", "T"}}},
           {"tray|set_tooltip", {{"tooltip", nullptr}}},
           {"tray|set_visible", {{"visible", false}}},
       }) {
    SCOPED_TRACE(command);
    // The loop copies a row into args, so it can be extended here with the id that the whole table
    // shares.
    args["rid"] = tray[0];
    EXPECT_EQ(f.caller.ok(command, args), nullptr);
  }
  // The image id exists, so it passes the look-up and is refused for its kind.
  EXPECT_EQ(f.caller.error("tray|set_menu", {{"rid", tray[0]}, {"menu", image}}),
            "resource " + image.dump() + " is a image, not the expected kind");

  // Released through the resources facility, the id is free again.
  f.caller.ok("resources|close", {{"rid", tray[0]}});
  f.caller.ok("resources|close", {{"rid", menu[0]}});
  EXPECT_EQ(f.caller.ok("tray|get_by_id", {{"id", "main-tray"}}), nullptr);
  // Works without an icon or menu, and only because closing the earlier tray icon gave up the id;
  // the same call was refused above.
  const nlohmann::json again = f.caller.ok("tray|new", {{"options", {{"id", "main-tray"}}}});
  EXPECT_EQ(f.caller.ok("tray|remove_by_id", {{"id", "main-tray"}}), true);
  // Nothing is left under this id, which is answered with false and not with an error.
  EXPECT_EQ(f.caller.ok("tray|remove_by_id", {{"id", "main-tray"}}), false);
  // Removing a tray icon by its id also ends its resource id, so the page cannot go on using the
  // one it got from tray|new.
  EXPECT_EQ(f.caller.error("tray|set_title", {{"rid", again[0]}, {"title", "x"}}),
            "resource id " + again[0].dump() + " is invalid");
}

}  // namespace
}  // namespace orvek::platform::shell::facilities
