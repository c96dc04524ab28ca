// Small text helpers shared by every layer: UTF-8 checks and Unicode white space.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvek::text {

// Decodes one UTF-8 scalar value at the front of `in` and advances past it.
// Nothing for an ill-formed sequence (overlong forms, surrogates, values past
// U+10FFFF, truncated sequences).
inline std::optional<char32_t> decode_utf8(std::string_view& in) {
  if (in.empty()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(in[0]);
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    in.remove_prefix(1);
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (in.size() < len) return std::nullopt;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(in[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  in.remove_prefix(len);
  return cp;
}

inline bool is_valid_utf8(std::string_view in) {
  while (!in.empty()) {
    if (!decode_utf8(in)) return false;
  }
  return true;
}

// The Unicode White_Space property.
constexpr bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Removes Unicode white space from both ends. `in` must be valid UTF-8.
inline std::string_view trim_unicode_whitespace(std::string_view in) {
  while (!in.empty()) {
    std::string_view rest = in;
    auto c = decode_utf8(rest);
    if (!c || !is_unicode_whitespace(*c)) break;
    in = rest;
  }
  while (!in.empty()) {
    // Step back to the start of the last scalar value.
    std::size_t start = in.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(in[start]) & 0xC0) == 0x80) --start;
    std::string_view last = in.substr(start);
    auto c = decode_utf8(last);
    if (!c || !is_unicode_whitespace(*c)) break;
    in.remove_suffix(in.size() - start);
  }
  return in;
}

}  // namespace orvek::text
