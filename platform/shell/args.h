// Reading a command's arguments from its JSON object.
//
// Every reader answers the value or the rejection text for the call; the text names the key
// and the command and ends with the reason. A missing required key and a value of the wrong
// type are errors; an optional key that is missing or null gives nothing. A raw byte body is
// rejected by the first reader. Readers have no side effects and may run on any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/invocation.h"

namespace orvek::platform::shell {

using ArgError = std::string;

std::expected<std::string, ArgError> arg_string(const Invocation& call, std::string_view key);
std::expected<std::optional<std::string>, ArgError> arg_optional_string(const Invocation& call,
                                                                        std::string_view key);

// Any JSON number; an integer is converted.
std::expected<double, ArgError> arg_number(const Invocation& call, std::string_view key);
std::expected<std::optional<double>, ArgError> arg_optional_number(const Invocation& call,
                                                                   std::string_view key);

// A non-negative JSON integer.
std::expected<std::uint64_t, ArgError> arg_unsigned(const Invocation& call, std::string_view key);
std::expected<std::optional<std::uint64_t>, ArgError> arg_optional_unsigned(
    const Invocation& call, std::string_view key);

std::expected<bool, ArgError> arg_bool(const Invocation& call, std::string_view key);
std::expected<std::optional<bool>, ArgError> arg_optional_bool(const Invocation& call,
                                                               std::string_view key);

// The raw JSON value of a key, nothing when missing or null.
std::expected<std::optional<nlohmann::json>, ArgError> arg_optional_json(const Invocation& call,
                                                                         std::string_view key);

}  // namespace orvek::platform::shell
