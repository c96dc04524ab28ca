/*
 * Checks header names and values byte by byte, without allocating.
 */
#include "platform/http/header_check.h"

#include <algorithm>
#include <cctype>

namespace orvek::platform::http {

bool is_valid_header_name(std::string_view name) {
  constexpr std::string_view kTokenPunctuation = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::ranges::all_of(name, [&](char c) {
    // std::isalnum is undefined for negative values, hence the unsigned cast; the 0x80 bound keeps
    // a locale's extra letters out of names.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 &&
           (std::isalnum(byte) || kTokenPunctuation.find(c) != std::string_view::npos);
  });
}

bool is_valid_header_value(std::string_view value) {
  return std::ranges::none_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

}  // namespace orvek::platform::http
