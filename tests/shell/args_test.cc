// Reading command arguments: required and optional members, types, raw bodies.
#include <gtest/gtest.h>

#include "platform/shell/args.h"
#include "tests/shell/fake_app.h"

namespace orvek::platform::shell {
namespace {

using testing::make_call;

// The command name matters because the expected messages quote it. The list for replies is handed
// over and not kept, since these tests check what the readers return.
Invocation call_with(nlohmann::json args) {
  return make_call("tts_speak", std::move(args), std::make_shared<std::vector<Reply>>());
}

// Turns any reader's result into text. An unwanted success becomes a marker that matches no
// expected message, so the comparison fails instead of reading an error that isn't there.
std::string error_of(const auto& result) { return result ? "<value>" : result.error(); }

TEST(Args, ValuesAndDefaults) {
  auto call = call_with({{"text", "hi"}, {"rate", 2}, {"lang", nullptr}, {"total", 5}});
  EXPECT_EQ(arg_string(call, "text").value(), "hi");
  EXPECT_EQ(arg_number(call, "rate").value(), 2.0);  // an integer is converted
  EXPECT_EQ(arg_optional_string(call, "lang").value(), std::nullopt);  // null is missing
  EXPECT_EQ(arg_optional_number(call, "absent").value(), std::nullopt);
  // Two layers: the outer value() takes the successful read, the inner optional says whether the
  // key was there. A default therefore covers a missing key but not a wrong type.
  EXPECT_EQ(arg_optional_number(call, "absent").value().value_or(1.0), 1.0);
  EXPECT_EQ(arg_unsigned(call, "total").value(), 5u);
  // Null arguments read as an empty object.
  auto none = call_with(nullptr);
  // An optional read finds no key and no error, the same as with an empty object.
  EXPECT_EQ(arg_optional_string(none, "lang").value(), std::nullopt);
}

// Every rejection names the key and the command, then says why.
TEST(Args, RejectionsNameKeyAndCommand) {
  struct Case {
    const char* why;
    // Used to build the expected message; the reader in the same row has to ask for the same key.
    const char* key;
    nlohmann::json args;
    // Wraps the call because the readers differ in return type, and a table needs one type for
    // them all.
    std::function<std::string(const Invocation&)> read;
    std::string reason;
  };
  // The optional readers refuse a wrong type as well, so a bad value is not passed off as missing.
  const Case cases[] = {
      {"missing required", "text", nlohmann::json::object(),
       [](const Invocation& c) { return error_of(arg_string(c, "text")); },
       "command tts_speak missing required key text"},
      {"string where a number belongs", "rate", {{"rate", "fast"}},
       [](const Invocation& c) { return error_of(arg_optional_number(c, "rate")); },
       "invalid type: string \"fast\", expected a number"},
      {"number where a string belongs", "text", {{"text", 3}},
       [](const Invocation& c) { return error_of(arg_string(c, "text")); },
       "invalid type: number 3, expected a string"},
      {"negative count", "total", {{"total", -1}},
       [](const Invocation& c) { return error_of(arg_optional_unsigned(c, "total")); },
       "invalid type: number -1, expected a non-negative integer"},
      {"fractional count", "total", {{"total", 1.5}},
       [](const Invocation& c) { return error_of(arg_optional_unsigned(c, "total")); },
       "invalid type: number 1.5, expected a non-negative integer"},
      {"arguments not an object", "text", nlohmann::json::array({1}),
       [](const Invocation& c) { return error_of(arg_optional_string(c, "text")); },
       "the arguments must be a JSON object, not array"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    auto call = call_with(row.args);
    EXPECT_EQ(row.read(call), "invalid args `" + std::string(row.key) +
                                  "` for command `tts_speak`: " + row.reason);
  }
}

TEST(Args, RawBodyIsRejectedAtTheFirstRead) {
  auto replies = std::make_shared<std::vector<Reply>>();
  CallOrigin origin{"main", "main", "", true, "orvek_update_chunk"};
  InvokeBody body;
  body.raw = std::vector<std::uint8_t>{1, 2, 3};
  // Built by hand because call_with() takes JSON arguments and this call needs a raw body.
  Invocation call(origin, std::move(body), nullptr, nullptr,
                  std::make_shared<testing::FakeApp>(), [](Reply) {});
  // Even an optional read fails here. Unlike null arguments, a raw body is not taken for an empty
  // object, and the message names the command given in the origin.
  EXPECT_EQ(error_of(arg_optional_string(call, "data")),
            "invalid args `data` for command `orvek_update_chunk`: the call carries a raw byte "
            "body, not a JSON object");
}

}  // namespace
}  // namespace orvek::platform::shell
