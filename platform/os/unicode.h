// Character classes from the Unicode character database.
#pragma once

namespace orvek::platform::os {

// True for characters Unicode counts as printable: graphic characters and the
// space separators. False for controls, format characters, line and paragraph
// separators, surrogates, private use and unassigned code points.
bool is_printable(char32_t c);

// True for combining marks (general categories Mn, Mc and Me).
bool is_combining_mark(char32_t c);

// True for characters with the White_Space property.
bool is_white_space(char32_t c);

}  // namespace orvek::platform::os
