// Which header names and values can travel in a request.
#pragma once

#include <string_view>

namespace orvek::platform::http {

// An HTTP token (RFC 9110): letters, digits and !#$%&'*+-.^_`|~.
bool is_valid_header_name(std::string_view name);

// Any byte but a control character other than tab, and DEL: a value that
// holds a line break could otherwise inject further header lines.
bool is_valid_header_value(std::string_view value);

}  // namespace orvek::platform::http
