/*
 * Drives the command dispatcher through call_command() with a fake application and a fake window,
 * and checks what comes back to the caller. The tests follow a call inwards: whether the name is
 * handled, whether its arguments can be read, whether window and state are there, and what the
 * command's body answers. Speech commands run against scripted tools, so the exact command line
 * can be compared.
 */
#include "src/main/dispatch_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "src/update_slot.h"
#include "tests/app/fake_shell.h"
#include "tests/app/stand_in_tools.h"
#include "tests/support/scoped_env.h"

namespace orvek::app {
namespace {

using nlohmann::json;
using testing::call_command;
using testing::FakeApp;
using testing::FakeWindow;

class Dispatcher : public ::testing::Test {
 protected:
  Dispatcher() : app_(std::make_shared<FakeApp>(platform::shell::Manifest{})) {
    // The update commands look for this object in the application's state; the test with a bare
    // application shows the rejection when it is missing.
    app_->state().emplace<UpdateSlot>();
    platform::shell::WindowSettings settings;
    settings.label = "main";
    settings.url = platform::shell::WebviewUrl::external("https://app.orvek.example/app/ternavo");
    main_ = std::make_shared<FakeWindow>(settings);
  }
  // Sends one command as the main window, or with a null window when with_window is false. In the
  // result, handled tells whether the name was taken; reply is empty when nothing was answered,
  // and otherwise holds either a JSON value or an error text.
  testing::CallResult call(const std::string& name, json args = json::object(),
                           bool with_window = true) {
    return call_command(app_, name, std::move(args), with_window ? main_ : nullptr);
  }
  std::shared_ptr<FakeApp> app_;
  std::shared_ptr<FakeWindow> main_;
};

using test_support::ScopedEnv;

TEST_F(Dispatcher, HandlesExactlyTheSeventeenNames) {
  ASSERT_EQ(dispatched_commands().size(), 17u);
  testing::StandInTools no_tools;  // keep the speech commands away from a real speech tool
  // Keep the sign-in commands away from the machine's shared sign-in and the
  // update commands out of the real temporary directory.
  ScopedEnv sharing_off("ORVEK_SHARED_SIGNIN", "0");
  ScopedEnv private_tmp("TMPDIR", no_tools.dir().string());
  for (std::string_view name : dispatched_commands()) {
    SCOPED_TRACE(name);
    // One object carries the required arguments of all the commands, so a single loop can serve
    // them; members a command doesn't use do no harm. Either outcome passes here, success or
    // error, as long as there is a reply.
    auto result = call(std::string(name), json{{"text", "x"},
                                               {"url", "https://x"},
                                               {"op", "max"},
                                               {"filename", "a.deb"},
                                               {"data", ""},
                                               {"access", "a"},
                                               {"ticket", "t"}});
    EXPECT_TRUE(result.handled);
    EXPECT_TRUE(result.reply.has_value()) << "every handled call is answered";
  }
  // Mostly near misses in case, spaces or length. "ivra_devtools" is a real application command
  // with its own permissions, yet this dispatcher leaves it alone.
  const char* unlisted[] = {"TTS_STOP",
                            " tts_stop",
                            "tts_stop ",
                            "tts_sto",
                            "tts_stopp",
                            "",
                            "ivra_set_options",
                            "ivra_devtools",
                            "ivra_private_window",
                            "orvek_signin_forget_here_",
                            "window:minimize"};
  for (const char* name : unlisted) {
    SCOPED_TRACE(name);
    auto result = call(name);
    EXPECT_FALSE(result.handled);
    EXPECT_FALSE(result.reply.has_value()) << "an unlisted call is left untouched";
  }
}

// The update commands reach their bodies; these answers leave no file behind.
TEST_F(Dispatcher, UpdateCommandsReachTheirBodies) {
  struct Case {
    const char* name;
    json args;
    const char* error;
  };
  // The rows share one application. The first is refused for its file kind and starts no download,
  // which is why the next two find none in progress.
  const Case cases[] = {
      {"orvek_update_begin", {{"filename", "x.zip"}}, "unsupported installer kind"},
      {"orvek_update_chunk", {{"data", "AAAA"}}, "no download in progress"},
      {"orvek_update_install", json::object(), "no download in progress"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    auto result = call(row.name, row.args);
    ASSERT_TRUE(result.reply.has_value());
    ASSERT_FALSE(result.reply->has_value()) << "no silent success";
    EXPECT_EQ(result.reply->error(), row.error);
  }
}

TEST_F(Dispatcher, ArgumentsAreReadBeforeAnyBody) {
  struct Case {
    const char* name;
    json args;
    const char* key;  // the rejection names this key
  };
  // Wrong types are rejected for optional arguments too: "lang" may be left out, but a number
  // there is an error. The "total" rows show that neither a negative nor a fractional number is
  // accepted.
  const Case cases[] = {
      {"tts_speak", json::object(), "text"},
      {"tts_speak", {{"text", 5}}, "text"},
      {"tts_speak", {{"text", "x"}, {"lang", 1}}, "lang"},
      {"tts_speak", {{"text", "x"}, {"rate", "1.5"}}, "rate"},
      {"orvek_window_ctl", json::object(), "op"},
      {"orvek_window_ctl", {{"op", "max"}, {"width", "wide"}}, "width"},
      {"orvek_open_window", {{"width", 3}}, "url"},
      {"orvek_open_window", {{"url", "u"}, {"title", false}}, "title"},
      {"orvek_open_app_window", json::object(), "url"},
      {"orvek_update_begin", json::object(), "filename"},
      {"orvek_update_begin", {{"filename", "a"}, {"total", -1}}, "total"},
      {"orvek_update_begin", {{"filename", "a"}, {"total", 1.5}}, "total"},
      {"orvek_update_chunk", json::object(), "data"},
      {"orvek_signin_mint", json::object(), "access"},
      {"orvek_signin_share", {{"ticket", 1}}, "ticket"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.name) + " " + row.args.dump());
    auto result = call(row.name, row.args);
    ASSERT_TRUE(result.handled);
    ASSERT_TRUE(result.reply.has_value());
    ASSERT_FALSE(result.reply->has_value());
    // The error must name both the argument and the command, so that the page can tell which call
    // went wrong.
    EXPECT_NE(result.reply->error().find(row.key), std::string::npos) << result.reply->error();
    EXPECT_NE(result.reply->error().find(row.name), std::string::npos) << result.reply->error();
  }
}

TEST_F(Dispatcher, OptionalArgumentsTakeTheirDefaults) {
  // total missing or null passes argument reading (and reaches the body);
  // a page's own "slot" member is ignored.
  // Parsed from text, as the page's arguments arrive.
  for (const char* text : {R"({"filename":"a"})", R"({"filename":"a","total":null})",
                           R"({"filename":"a","total":7,"slot":"mine"})"}) {
    json args = json::parse(text);
    SCOPED_TRACE(args.dump());
    auto result = call("orvek_update_begin", args);
    ASSERT_TRUE(result.reply.has_value());
    // This error comes from the command's body, which refuses "a" as an installer name, so getting
    // it proves that the arguments were read without complaint.
    EXPECT_EQ(result.reply->error(), "unsupported installer kind");
  }
}

TEST_F(Dispatcher, CallerWithoutWindowAndMissingStateAreRejected) {
  for (const char* name : {"orvek_gate_open", "orvek_app_ready", "orvek_window_ctl",
                           "orvek_signin_state", "orvek_signin_mint"}) {
    SCOPED_TRACE(name);
    // Supplies "op" and "access" so that a missing argument can't be the cause of the rejection.
    auto result = call(name, {{"op", "x"}, {"access", "a"}}, /*with_window=*/false);
    ASSERT_TRUE(result.reply.has_value());
    EXPECT_EQ(result.reply->error(), std::string(name) + ": the caller has no window");
  }
  // An application without an UpdateSlot but with a window, which leaves the missing state as the
  // one reason to refuse.
  auto bare = std::make_shared<FakeApp>(platform::shell::Manifest{});
  auto result = call_command(bare, "orvek_update_install", json::object(), main_);
  ASSERT_TRUE(result.reply.has_value());
  EXPECT_NE(result.reply->error().find("UpdateSlot"), std::string::npos) << result.reply->error();
}

TEST_F(Dispatcher, SpeechCommandsReachTheSpeechTool) {
  testing::StandInTools tools;
  tools.add("which", "exit 0");
  tools.add_recorder("spd-say");
  auto available = call("tts_available");  // cached per process: only its type is fixed here
  ASSERT_TRUE(available.reply && available.reply->has_value());
  EXPECT_TRUE((**available.reply).is_boolean());

  auto spoken = call("tts_speak", {{"text", "hello"}, {"rate", nullptr}, {"lang", "en_GB"}});
  ASSERT_TRUE(spoken.reply && spoken.reply->has_value());
  EXPECT_EQ(**spoken.reply, json(nullptr));
  // Each tts_speak leaves two recorded runs of the tool, and the second carries the text. Hence
  // index 1 here and index 3 after the next call.
  auto calls = testing::parse_calls(tools.wait_for_calls(2));
  ASSERT_EQ(calls.size(), 2u);
  // A null rate becomes 0 and "en_GB" is cut to "en". The "--" ends the options, so a text that
  // begins with a dash is still spoken and not read as a flag.
  EXPECT_EQ(calls[1], (std::vector<std::string>{"-r", "0", "-l", "en", "--", "hello"}));

  auto fast = call("tts_speak", {{"text", "x"}, {"rate", 1e300}});  // far beyond 32 bits
  ASSERT_TRUE(fast.reply && fast.reply->has_value());
  calls = testing::parse_calls(tools.wait_for_calls(4));
  ASSERT_EQ(calls.size(), 4u);
  // The rate is held at 100. Converting 1e300 to an integer type is undefined in C++, so the limit
  // has to apply while the value is still floating point. Without "lang" there is no -l option.
  EXPECT_EQ(calls[3], (std::vector<std::string>{"-r", "100", "--", "x"}));

  auto stopped = call("tts_stop");
  ASSERT_TRUE(stopped.reply && stopped.reply->has_value());
  EXPECT_EQ(**stopped.reply, json(nullptr));
}

// Speaking fails here and succeeds in the test above, so when both run in one process tts_speak
// can't depend on a cached answer about the tool.
TEST_F(Dispatcher, SpeakWithoutSpeechToolIsAnError) {
  testing::StandInTools no_tools;
  auto result = call("tts_speak", {{"text", "x"}});
  ASSERT_TRUE(result.reply.has_value());
  EXPECT_EQ(result.reply->error(), "no tts backend");
}

}  // namespace
}  // namespace orvek::app
