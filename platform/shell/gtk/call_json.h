// Reading the JSON text of a call's arguments into a JSON value.
//
// The value is the one nlohmann::json::parse would give for the same text (the same number
// kinds: a non-negative integer is unsigned, a negative one signed, anything else or anything
// out of range a double; the last of two equal keys wins; a leading byte-order mark is
// skipped; a NUL byte ends the text), and the same texts are refused. It exists because the
// arguments can be large: long strings are copied in runs rather than byte by byte. Nesting depth
// is bounded only by memory; the parser keeps its own stack. Runs on any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace orvek::platform::shell::gtk {

// Nothing when `text` is not one well-formed JSON value (with optional white space around it)
// in valid UTF-8.
std::optional<nlohmann::json> parse_call_json(std::string_view text);

}  // namespace orvek::platform::shell::gtk
