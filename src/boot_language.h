// The interface language the installer recorded for this product.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvek::app {

// What the lookup needs from the application's configuration.
struct BootLanguageSource {
  std::string product_name;              // empty when none is configured
  std::optional<std::string> publisher;  // absent when none is configured
  std::string identifier;
};

// Maker names to try, in order: the publisher, then the identifier's second
// dot-separated label (even an empty one) when the identifier has a dot.
std::vector<std::string> maker_candidates(const BootLanguageSource& source);

// The number in the `reg` tool's output: its last white-space-separated word
// read as an unsigned 32-bit decimal (an optional "+", digits only).
std::optional<std::uint32_t> parse_reg_value(std::string_view output);

// "fa", "en" or "ar" for a Windows language identifier, or nothing.
std::optional<std::string> language_for_id(std::uint32_t language_id);

// Asks `reg` for the "Installer Language" value under each candidate's key and
// answers the first language found, or the empty text. Waits for every `reg`
// run; a tool that cannot run skips its candidate.
std::string detect_boot_language(const BootLanguageSource& source);

}  // namespace orvek::app
