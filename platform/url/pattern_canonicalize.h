// The URLPattern standard's component canonicalisation: each function gives
// the text that a URL parser would store for the component, or an error.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/url/url_pattern.h"

namespace orvek::platform::url::pattern {

using Canonical = std::expected<std::string, PatternError>;

Canonical canonicalize_protocol(std::string_view value);
Canonical canonicalize_username(std::string_view value);
Canonical canonicalize_password(std::string_view value);
Canonical canonicalize_hostname(std::string_view value);
Canonical canonicalize_ipv6_hostname(std::string_view value);
Canonical canonicalize_port(std::string_view value, std::optional<std::string_view> protocol);
Canonical canonicalize_pathname(std::string_view value);
Canonical canonicalize_opaque_pathname(std::string_view value);
Canonical canonicalize_search(std::string_view value);
Canonical canonicalize_hash(std::string_view value);

bool is_special_scheme(std::string_view scheme);
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace orvek::platform::url::pattern
