// Texts written into page scripts as double-quoted string literals.
#pragma once

#include <string>
#include <string_view>

namespace orvek::app {

// `text` (UTF-8; invalid bytes read as U+FFFD) as a double-quoted literal
// whose value, read back by a page script, is exactly `text`. Quotes and
// backslashes are escaped, tab, carriage return and line feed become \t, \r
// and \n, NUL becomes \0, and controls, characters that are not printable
// (line and paragraph separators among them) and combining marks become
// \u{hex}. A NUL directly before a digit is written \u{0}: "\0" followed by a
// digit would read back as a legacy octal escape, or fail in strict code.
std::string quoted_literal(std::string_view text);

}  // namespace orvek::app
