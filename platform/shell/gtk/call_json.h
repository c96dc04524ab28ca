// Reading the JSON text of a call's arguments into a JSON value.
//
// The value is the one nlohmann::json::parse would give for the same text (the same number
// kinds: a non-negative integer is unsigned, a negative one signed, anything else or anything
// out of range a double; the last of two equal keys wins; a leading byte-order mark is
// skipped; a NUL byte ends the text), and the same texts are refused. It exists because the
// arguments can be large: long strings are copied in runs rather than byte by byte. The parser
// keeps its own stack, and refuses a text nested deeper than kMaxCallJsonDepth: the value's own
// copy and serialisation recurse, and a hostile page must not be able to overflow the stack
// with them. Runs on any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace orvek::platform::shell::gtk {

inline constexpr std::size_t kMaxCallJsonDepth = 512;

// Nothing when `text` is not one well-formed JSON value (with optional white space around it)
// in valid UTF-8.
std::optional<nlohmann::json> parse_call_json(std::string_view text);

}  // namespace orvek::platform::shell::gtk
