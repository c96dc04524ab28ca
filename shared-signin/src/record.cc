/*
 * Turns the shared record into JSON text and back, strictly on the way in. from_json streams the
 * text through RecordReader, which collects up to four fields and stops at the first broken rule;
 * from_json then checks the version and both texts before it builds a record. create applies the
 * same text checks, so a record from either path survives to_json and comes back equal. A stored
 * text may be an object with named members or an array with the values by position.
 */
#include "shared-signin/src/record.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace orvek::shared_signin {
namespace {

bool is_user_id_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Reads a stored record with nlohmann-json's SAX interface: unlike a DOM parse
// it sees a member that occurs twice and tells an integer from a number with a
// fraction or an exponent, both of which make the text unusable.
class RecordReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // An empty slot means that the value has not been seen; set_int and set_string use this to catch
  // a repeat, from_json to find what is missing.
  struct Fields {
    std::optional<std::int64_t> v;
    std::optional<std::string> user_id;
    std::optional<std::string> refresh_token;
    std::optional<std::int64_t> updated_at;
  };

  bool usable() const { return usable_; }
  const Fields& fields() const { return fields_; }
  bool is_array() const { return top_ == Top::array; }
  std::size_t elements() const { return elements_; }

  // Kind::other fits no slot: it makes a known member unusable but passes in an unknown member of
  // an object.
  bool null() override { return scalar(Value(Kind::other)); }
  bool boolean(bool) override { return scalar(Value(Kind::other)); }
  bool number_integer(number_integer_t n) override {
    return scalar(Value(Kind::integer, static_cast<std::int64_t>(n)));
  }
  bool number_unsigned(number_unsigned_t n) override {
    // A larger value would not survive the cast to a signed type. 9223372036854775808 as
    // updated_at thus makes the text unusable instead of turning negative.
    if (n > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      return scalar(Value(Kind::other));  // outside every member's range
    }
    return scalar(Value(Kind::integer, static_cast<std::int64_t>(n)));
  }
  bool number_float(number_float_t, const string_t&) override { return scalar(Value(Kind::other)); }
  bool string(string_t& s) override { return scalar(Value(Kind::string, 0, std::move(s))); }
  bool binary(binary_t&) override { return fail(); }

  bool start_object(std::size_t) override { return open(Top::object); }
  bool start_array(std::size_t) override { return open(Top::array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    // Nested names are ignored: in {"x":{"v":2},"v":1} only the outer v counts, and the inner one
    // is not taken for a repeat.
    if (depth_ == 1) key_ = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return fail();
  }

 private:
  enum class Top { none, object, array };
  enum class Kind { integer, string, other, container };
  struct Value {
    explicit Value(Kind k, std::int64_t n = 0, std::string t = {})
        : kind(k), integer(n), text(std::move(t)) {}
    Kind kind;
    std::int64_t integer;
    std::string text;
  };

  // Returning false from a callback makes the parser stop, so nothing after the first failure is
  // read.
  bool fail() {
    usable_ = false;
    return false;
  }

  // A container is judged as a value of its parent before the depth rises. In an unknown member it
  // is accepted and its contents, now at depth 2 or more, are skipped; as user_id or as an array
  // element it fails.
  bool open(Top kind) {
    if (depth_ == 0) {
      top_ = kind;
    } else if (depth_ == 1 && !assign(Value(Kind::container))) {
      return fail();
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  bool scalar(Value value) {
    if (depth_ == 0) return fail();  // a string, number, true, false or null alone
    if (depth_ > 1) return true;     // inside a skipped member
    return assign(std::move(value)) || fail();
  }

  // A value directly inside the top-level object or array.
  bool assign(Value value) {
    if (top_ == Top::array) {
      // Position decides the field, and containers count as positions too. Three elements leave
      // updated_at empty; a fifth reaches the default case and ends the parse.
      switch (elements_++) {
        case 0:
          return set_int(fields_.v, value, 0, 255);
        case 1:
          return set_string(fields_.user_id, value);
        case 2:
          return set_string(fields_.refresh_token, value);
        case 3:
          return set_int(fields_.updated_at, value, std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max());
        default:
          return false;
      }
    }
    if (key_ == "v") return set_int(fields_.v, value, 0, 255);
    if (key_ == "user_id") return set_string(fields_.user_id, value);
    if (key_ == "refresh_token") return set_string(fields_.refresh_token, value);
    if (key_ == "updated_at") {
      return set_int(fields_.updated_at, value, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max());
    }
    return true;  // any other member is skipped, whatever its value
  }

  // A filled slot means a repeat, so {"v":1,"v":1} fails although both values agree. The bounds
  // are inclusive: for v, 256 is turned down here, while 2 passes and is turned down by from_json.
  static bool set_int(std::optional<std::int64_t>& slot, const Value& value, std::int64_t lo,
                      std::int64_t hi) {
    if (slot || value.kind != Kind::integer) return false;
    if (value.integer < lo || value.integer > hi) return false;
    slot = value.integer;
    return true;
  }

  static bool set_string(std::optional<std::string>& slot, Value& value) {
    if (slot || value.kind != Kind::string) return false;
    slot = std::move(value.text);
    return true;
  }

  Top top_ = Top::none;
  int depth_ = 0;
  std::string key_;
  std::size_t elements_ = 0;
  Fields fields_;
  bool usable_ = true;
};

}  // namespace

// All of these are ASCII characters that JSON writes without an escape, so a valid token appears
// in the stored text byte for byte.
bool is_token_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.' || c == '/' || c == '=' || c == '_' || c == '~';
}

bool is_valid_user_id(std::string_view user_id) {
  return !user_id.empty() && user_id.size() <= 64 && std::ranges::all_of(user_id, [](char c) {
    return is_user_id_char(static_cast<unsigned char>(c));
  });
}

// Lengths are in bytes and both limits are inclusive: 15 fails, 16 and 4096 pass.
bool is_valid_refresh_token(std::string_view token) {
  return token.size() >= 16 && token.size() <= 4096 && std::ranges::all_of(token, [](char c) {
           return is_token_char(static_cast<unsigned char>(c));
         });
}

std::optional<SharedRecord> SharedRecord::create(std::string_view user_id,
                                                 std::string_view refresh_token) {
  if (!is_valid_user_id(user_id) || !is_valid_refresh_token(refresh_token)) return std::nullopt;
  return SharedRecord{1, std::string(user_id), std::string(refresh_token), now_ms()};
}

std::string SharedRecord::to_json() const {
  try {
    // ordered_json keeps the order of insertion; the plain json type would sort the keys and put
    // refresh_token first.
    nlohmann::ordered_json j;
    j["v"] = v;
    j["user_id"] = user_id;
    j["refresh_token"] = refresh_token;
    j["updated_at"] = updated_at;
    return j.dump();
  } catch (const nlohmann::json::exception&) {
    return {};
  }
}

std::optional<SharedRecord> SharedRecord::from_json(std::string_view text) {
  // The JSON reader would skip a byte-order mark; only JSON white space may lead.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  RecordReader reader;
  bool parsed = false;
  try {
    // Strict mode also rejects text after the closing bracket, and a comment is a parse error.
    parsed = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json,
                                       /*strict=*/true, /*ignore_comments=*/false);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  if (!parsed || !reader.usable()) return std::nullopt;
  if (reader.is_array() && (reader.elements() < 3 || reader.elements() > 4)) return std::nullopt;

  const auto& f = reader.fields();
  if (!f.v || !f.user_id || !f.refresh_token) return std::nullopt;
  if (*f.v != 1 || !is_valid_user_id(*f.user_id) || !is_valid_refresh_token(*f.refresh_token)) {
    return std::nullopt;
  }
  // A missing updated_at becomes 0 rather than the current time, so reading the same text twice
  // gives equal records.
  return SharedRecord{1, *f.user_id, *f.refresh_token, f.updated_at.value_or(0)};
}

// Fractions of a millisecond are cut off: 12 s and 345678901 ns give 12000 + 345 = 12345. Times
// before 1970 become 0.
std::int64_t ms_since_epoch(platform::os::WallTime t) {
  if (t.seconds < 0 || (t.seconds == 0 && t.nanoseconds == 0)) return 0;
  return t.seconds * 1000 + t.nanoseconds / 1'000'000;
}

std::int64_t now_ms() { return ms_since_epoch(platform::os::wall_clock_now()); }

}  // namespace orvek::shared_signin
