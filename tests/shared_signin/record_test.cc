/*
 * Pins down what counts as a usable shared record, from raw texts to stored JSON and back. Pairs
 * of user id and token go through create(), stored texts through from_json(), and both paths are
 * held to the same text rules. The JSON form is compared byte by byte, so a change of member order
 * or spacing shows up here. The last two tests cover the helpers underneath: the conversion of
 * wall time to milliseconds and the token alphabet. The tests share constants but no changing
 * state, so they can run in any order.
 */
#include "shared-signin/src/record.h"

#include <gtest/gtest.h>

#include <string>

namespace orvek::shared_signin {
namespace {

// Exactly 16 bytes, the shortest length the tables treat as valid (15 is refused). Rows that vary
// the user id use it so that the token cannot be the cause of a refusal.
const std::string kToken16 = "abcdefghijklmnop";

// One refused text. The reason is printed through SCOPED_TRACE, which tells the rows apart when
// one fails.
struct TextCase {
  std::string text;
  const char* why;
};

// Inputs to create(): which pairs make a record.
TEST(SharedRecordCreate, AppliesTheRulesOfBothTexts) {
  struct Row {
    std::string user_id;
    std::string token;
    bool ok;
    const char* why;
  };
  // Limits come in pairs around the edge: 64 and 65 bytes for the user id, 15 and 16 or 4096 and
  // 4097 for the token. The accented letter is two bytes in UTF-8, both outside the user id
  // alphabet.
  const Row rows[] = {
      {std::string(64, 'a'), kToken16, true, "64-byte user id"},
      {std::string(65, 'a'), kToken16, false, "65-byte user id"},
      {"", kToken16, false, "empty user id"},
      {"a.b", kToken16, false, "full stop"},
      {"a+b", kToken16, false, "plus sign"},
      {"a b", kToken16, false, "blank"},
      {"caf\xC3\xA9", kToken16, false, "non-ASCII letter"},
      {"_-_-", kToken16, true, "only _ and -"},
      {"user ", kToken16, false, "trailing blank is not trimmed"},
      {"u", std::string(15, 'x'), false, "15-byte token"},
      {"u", std::string(4096, 'x'), true, "4096-byte token"},
      {"u", std::string(4097, 'x'), false, "4097-byte token"},
      {"u", "abcdefgh=ijklmnop", true, "equals sign in the middle"},
      {"u", "/abcdefghijklmnop", true, "leading slash"},
      {"u", "abcdefgh%ijklmnop", false, "percent sign"},
      {"u", "abcdefgh,ijklmnop", false, "comma"},
      {"u", "abcdefgh ijklmnop", false, "blank in token"},
      {"u", "+-./=_~0123456789", true, "every punctuation token character"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto record = SharedRecord::create(row.user_id, row.token);
    // An ASSERT, so the first row with the wrong outcome ends the test and later rows are not
    // tried.
    ASSERT_EQ(record.has_value(), row.ok);
    if (record) {
      EXPECT_EQ(record->v, 1);
      EXPECT_EQ(record->user_id, row.user_id);
      EXPECT_EQ(record->refresh_token, row.token);
      // create() takes no time argument, so the stamp can be checked for being set but not for an
      // exact value.
      EXPECT_GT(record->updated_at, 0);
    }
  }
}

TEST(SharedRecordJson, WritesCompactMembersInFieldOrder) {
  // Built as an aggregate, without create(), which leaves the test free to choose a fixed and even
  // negative time.
  SharedRecord r{1, "user-1", kToken16, -42};
  EXPECT_EQ(r.to_json(),
            R"({"v":1,"user_id":"user-1","refresh_token":"abcdefghijklmnop","updated_at":-42})");
  auto back = SharedRecord::from_json(r.to_json());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, r);

  // Both texts at their greatest length: 64 bytes of user id and 4096 of token must survive the
  // round trip uncut.
  auto fresh = SharedRecord::create(std::string(64, 'Z'), std::string(4096, '~'));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(SharedRecord::from_json(fresh->to_json()), fresh);
}

// Stored texts that read back as a record.
TEST(SharedRecordJson, ReadsUsableTexts) {
  struct Row {
    std::string text;
    std::int64_t updated_at;
    const char* why;
  };
  // The two required texts without braces, so that each row can place other members before or
  // after them.
  const std::string body = R"("user_id":"u1","refresh_token":"abcdefghijklmnop")";
  // The two extreme rows are exactly the ends of the signed 64-bit range; one step further is
  // refused in the next table. The escaped row spells u1 as code points 75 and 31 hex, and passes
  // only if decoding comes before the check.
  const Row rows[] = {
      {"{\"v\":1," + body + "}", 0, "no updated_at gives 0"},
      {"{\"v\":1," + body + ",\"updated_at\":7}", 7, "plain"},
      {"{" + body + ",\"updated_at\":7,\"v\":1}", 7, "members in any order"},
      {"{\"v\":1," + body + ",\"extra\":{\"v\":2,\"user_id\":[1]}}", 0, "extra object ignored"},
      {"{\"v\":1," + body + ",\"x\":null,\"y\":1.5,\"z\":\"s\"}", 0, "extra scalars ignored"},
      {"{\"v\":1," + body + "}\n", 0, "line feed after the value"},
      {" \t\r\n{\"v\":1," + body + "} \t\r\n", 0, "JSON white space around"},
      {"{\"v\":1," + body + ",\"updated_at\":-5}", -5, "negative updated_at kept"},
      {"{\"v\":1," + body + ",\"updated_at\":9223372036854775807}", INT64_MAX, "largest"},
      {"{\"v\":1," + body + ",\"updated_at\":-9223372036854775808}", INT64_MIN, "smallest"},
      {"{\"v\":1,\"user_id\":\"\\u0075\\u0031\",\"refresh_token\":\"abcdefghijklmnop\"}", 0,
       "escapes decoded before the rules"},
      {R"([1,"u1","abcdefghijklmnop"])", 0, "array of three"},
      {R"([1,"u1","abcdefghijklmnop",99])", 99, "array of four"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto record = SharedRecord::from_json(row.text);
    ASSERT_TRUE(record);
    // Every row carries the same user id, in whatever form, so one expected value serves the whole
    // table.
    EXPECT_EQ(record->user_id, "u1");
    EXPECT_EQ(record->updated_at, row.updated_at);
  }
}

// Stored texts that are no record at all.
TEST(SharedRecordJson, RejectsUnusableOrInvalidTexts) {
  // Valid on its own, as the table above shows, so a row built on it is refused for what it adds
  // and not for these members.
  const std::string body = R"("user_id":"u1","refresh_token":"abcdefghijklmnop")";
  // A repeated member is refused even when both values agree, so no reader has to choose between
  // them. Unknown members, by contrast, are ignored above.
  const TextCase rows[] = {
      {"", "empty"},
      {"not json", "not JSON"},
      {"{\"v\":2," + body + "}", "v is 2"},
      {"{\"v\":\"1\"," + body + "}", "v as a string"},
      {"{\"v\":1.0," + body + "}", "v with a fraction"},
      {"{\"v\":1e0," + body + "}", "v with an exponent"},
      {"{\"v\":null," + body + "}", "v null"},
      {"{\"v\":256," + body + "}", "v out of range"},
      {"{\"v\":-1," + body + "}", "v negative"},
      {"{" + body + "}", "v missing"},
      {R"({"v":1,"refresh_token":"abcdefghijklmnop"})", "user_id missing"},
      {R"({"v":1,"user_id":"u1"})", "refresh_token missing"},
      {"{\"v\":1," + body + ",\"user_id\":\"u1\"}", "user_id twice with equal values"},
      {"{\"v\":1,\"v\":1," + body + "}", "v twice"},
      {"{\"v\":1," + body + ",\"updated_at\":1,\"updated_at\":1}", "updated_at twice"},
      {"{\"v\":1," + body + ",\"updated_at\":null}", "updated_at null"},
      {"{\"v\":1," + body + ",\"updated_at\":1.5}", "updated_at fraction"},
      {"{\"v\":1," + body + ",\"updated_at\":9223372036854775808}", "updated_at too large"},
      {"{\"v\":1," + body + ",\"updated_at\":-9223372036854775809}", "updated_at too small"},
      {"{\"v\":1," + body + "}{}", "second object after the first"},
      {"{\"v\":1," + body + "} x", "trailing text"},
      {"{\"v\":1,\"user_id\":7,\"refresh_token\":\"abcdefghijklmnop\"}", "user_id a number"},
      {"{\"v\":1,\"user_id\":\"u.1\",\"refresh_token\":\"abcdefghijklmnop\"}", "invalid user id"},
      {"{\"v\":1,\"user_id\":\"u1\",\"refresh_token\":\"short\"}", "short token"},
      {"{\"v\":{},\"user_id\":\"u1\",\"refresh_token\":\"abcdefghijklmnop\"}", "v an object"},
      {R"([1,"u1"])", "array of two"},
      {R"([1,"u1","abcdefghijklmnop",1,2])", "array of five"},
      {R"([1,"u1",["abcdefghijklmnop"]])", "array with a nested array"},
      {R"("{\"v\":1}")", "a string"},
      {"1", "a number"},
      {"true", "true"},
      {"null", "null"},
      {"{\"v\":1," + body + "} // c", "comment after"},
      {"\xEF\xBB\xBF{\"v\":1," + body + "}", "byte-order mark before"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_FALSE(SharedRecord::from_json(row.text));
  }
}

TEST(SharedRecordClock, CountsWholeMillisecondsAfter1970Only) {
  using platform::os::WallTime;
  // One nanosecond before 1970: the result stays at 0 and does not go negative.
  EXPECT_EQ(ms_since_epoch(WallTime{-1, 999'999'999}), 0);
  EXPECT_EQ(ms_since_epoch(WallTime{0, 0}), 0);
  EXPECT_EQ(ms_since_epoch(WallTime{0, 999'999}), 0);
  // Fractions are cut, not rounded: 1,999,999 ns is almost 2 ms but counts as 1.
  EXPECT_EQ(ms_since_epoch(WallTime{0, 1'999'999}), 1);
  // The seconds give 1,700,000,000,000 ms and 123,456,789 ns adds 123, the rest being dropped.
  EXPECT_EQ(ms_since_epoch(WallTime{1'700'000'000, 123'456'789}), 1'700'000'000'123);
  // Reads the real clock, so it fails on a machine whose clock is set before that moment.
  EXPECT_GT(now_ms(), 1'700'000'000'000);
}

TEST(SharedRecordTokenChar, AcceptsExactlyTheTokenAlphabet) {
  std::string accepted;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int b = 0; b < 256; ++b) {
    if (is_token_char(static_cast<unsigned char>(b))) accepted.push_back(static_cast<char>(b));
  }
  // Bytes are collected in rising order, so the expected text must list the alphabet in ASCII
  // order.
  EXPECT_EQ(accepted, "+-./0123456789=ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~");
  EXPECT_TRUE(is_valid_refresh_token(std::string(16, '=')));
}

}  // namespace
}  // namespace orvek::shared_signin
