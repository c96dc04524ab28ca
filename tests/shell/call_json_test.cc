// Reading call arguments: the value and the refusals must be those of nlohmann::json::parse,
// which the rest of the framework was written against.
#include "platform/shell/gtk/call_json.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orvek::platform::shell::gtk {
namespace {

using nlohmann::json;

// The value with the kind of every number spelled out (json's == treats 5u and 5 as equal).
std::string typed(const json& v) {
  switch (v.type()) {
    case json::value_t::number_unsigned:
      return "u:" + v.dump();
    case json::value_t::number_integer:
      return "i:" + v.dump();
    case json::value_t::number_float:
      return "f:" + v.dump();
    case json::value_t::array: {
      std::string out = "[";
      for (const auto& e : v) out += typed(e) + ",";
      return out + "]";
    }
    case json::value_t::object: {
      std::string out = "{";
      for (const auto& [k, e] : v.items()) out += json(k).dump() + ":" + typed(e) + ",";
      return out + "}";
    }
    default:
      return v.dump();
  }
}

std::string reference(std::string_view text) {
  json v = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  return v.is_discarded() ? "<refused>" : typed(v);
}

std::string ours(std::string_view text) {
  auto v = parse_call_json(text);
  return v ? typed(*v) : "<refused>";
}

void expect_same(std::string_view text) {
  SCOPED_TRACE(testing::Message()
               << "input: "
               << json(std::string(text)).dump(-1, ' ', true, json::error_handler_t::replace));
  EXPECT_EQ(ours(text), reference(text));
}

// Texts a page sends, and the corners of the grammar where a hand-written reader slips.
TEST(CallJson, AgreesWithTheReferenceReader) {
  const char* accepted[] = {
      R"({})",
      R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})",
      " \t\r\n[ 1 , 2 ]\n ",
      R"("plain")",
      "0",
      "-0",
      "7",
      "-7",
      "1.5",
      "-1.5e3",
      "1E+2",
      "2e-2",
      "0.0",
      // integer limits: past them the number becomes a double
      "18446744073709551615",
      "18446744073709551616",
      "-9223372036854775808",
      "-9223372036854775809",
      "123456789012345678901234567890",
      // underflow is a tiny value, not an error
      "1e-400",
      "-1e-400",
      "4.9e-324",
      // escapes, surrogate pairs, an escaped NUL, raw multi-byte UTF-8
      R"("\" \\ \/ \b \f \n \r \t")",
      R"("\u0041\u00e9\u20AC\ud83d\ude00")",
      R"("a\u0000b")",
      "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"",
      // the last of two equal keys wins
      R"({"k":1,"k":[2]})",
      // a byte-order mark in front
      "\xEF\xBB\xBF{\"a\":1}",
      R"([[],[{}],{"":""}])",
  };
  for (const char* text : accepted) {
    expect_same(text);
    EXPECT_TRUE(parse_call_json(text).has_value()) << text;
  }
  const char* refused[] = {
      "",
      "   ",
      "{",
      "}",
      "[1,]",
      "[,1]",
      R"({"a":1,})",
      R"({"a" 1})",
      R"({a:1})",
      "[1 2]",
      "01",
      "-",
      "1.",
      ".5",
      "1e",
      "1e+",
      "+1",
      "1e400",
      "-1e400",
      "tru",
      "nul",
      "True",
      "NaN",
      R"("unterminated)",
      "\"tab\there\"",
      R"("\x41")",
      R"("\u12")",
      R"("\ud83d")",
      R"("\ud83dx")",
      R"("\ude00")",
      R"("\ud83d\u0041")",
      // ill-formed UTF-8: a lone continuation, overlong forms, an encoded surrogate, past
      // U+10FFFF, a cut sequence
      "\"\x80\"",
      "\"\xC0\xAF\"",
      "\"\xE0\x80\xAF\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xF5\x80\x80\x80\"",
      "\"\xE2\x82\"",
      "\"\xE2\x82",
      "1 2",
      R"({} x)",
      "[1]]",
  };
  for (const char* text : refused) {
    expect_same(text);
    EXPECT_FALSE(parse_call_json(text).has_value()) << text;
  }
  // A NUL ends the text, as for the reference reader.
  expect_same(std::string_view("[1]\0x", 5));
  expect_same(std::string_view("[1\0]", 4));
  expect_same(std::string_view("\"a\0\"", 4));
}

// Random damage to valid texts reaches the corners a table forgets.
TEST(CallJson, AgreesOnDamagedTexts) {
  const std::string seeds[] = {
      R"({"name":"x\u00e9\n","list":[1,-2,3.5e1,true,null],"deep":{"a":[{"b":"\ud83d\ude00"}]}})",
      "[\"\xC3\xA9\xE2\x82\xAC\",18446744073709551615,-9223372036854775808,0.25]",
  };
  static constexpr char kBytes[] = "{}[]\",:\\u0123456789eE+-.tfnl \x80\xBF\xC3\xED\xF0\xF4\0";
  const std::string_view alphabet(kBytes, sizeof(kBytes) - 1);
  std::mt19937 random(20261230);
  for (const std::string& seed : seeds) {
    for (int round = 0; round < 4000; ++round) {
      std::string text = seed;
      int edits = 1 + static_cast<int>(random() % 3);
      for (int e = 0; e < edits && !text.empty(); ++e) {
        std::size_t at = random() % text.size();
        char c = alphabet[random() % alphabet.size()];
        switch (random() % 3) {
          case 0:
            text[at] = c;
            break;
          case 1:
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
            break;
          default:
            text.erase(at, 1);
            break;
        }
      }
      expect_same(text);
      if (HasFailure()) return;
    }
  }
}

TEST(CallJson, LongStringsAndDeepNesting) {
  std::string big(1 << 20, 'x');
  big[1000] = '\xC3';
  big[1001] = '\xA9';
  auto value = parse_call_json(R"({"data":")" + big + R"(\n"})");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ((*value)["data"].get_ref<const std::string&>(), big + "\n");

  // Deep nesting from a hostile page must neither overflow the stack nor be misread: up to
  // the limit it is read whole, past it (and far past it) refused.
  const auto nest = [](std::size_t depth, const char* open, const char* close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  const std::size_t depth = kMaxCallJsonDepth + 1;  // the innermost [] opens nothing more
  auto nested = parse_call_json(nest(depth, "[", "]"));
  ASSERT_TRUE(nested.has_value());
  const json* level = &*nested;
  std::size_t seen = 1;
  while (!level->empty()) {
    level = &(*level)[0];
    ++seen;
  }
  EXPECT_EQ(seen, depth);
  EXPECT_EQ(nlohmann::json(*nested).dump().size(), 2 * depth) << "copy and dump stay in bounds";
  EXPECT_FALSE(parse_call_json(nest(depth + 1, "[", "]")));
  std::string objects;
  for (std::size_t i = 0; i <= kMaxCallJsonDepth; ++i) objects += "{\"a\":";
  objects += "1" + std::string(kMaxCallJsonDepth + 1, '}');
  EXPECT_FALSE(parse_call_json(objects));
  objects = objects.substr(5, objects.size() - 6);  // one level less: at the limit
  EXPECT_TRUE(parse_call_json(objects));
  EXPECT_FALSE(parse_call_json(nest(200000, "[", "]")));
  EXPECT_FALSE(parse_call_json(std::string(depth, '[') + std::string(depth - 1, ']')));
}

}  // namespace
}  // namespace orvek::platform::shell::gtk
