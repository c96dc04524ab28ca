// The URLPattern standard's constructor string parser: splits one pattern
// text into its components (those it finds; the others stay absent).
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/url/url_pattern.h"

namespace orvek::platform::url::pattern {

using ComponentStrings = std::array<std::optional<std::string>, kComponentCount>;

std::expected<ComponentStrings, PatternError> parse_constructor_string(std::string_view input);

}  // namespace orvek::platform::url::pattern
