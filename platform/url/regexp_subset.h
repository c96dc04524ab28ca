// The part of ECMAScript regular-expression syntax (with the "u" flag) that
// std::regex runs with the same meaning on the ASCII text of canonical URL
// components. Pattern authors' regular-expression groups must stay inside it.
#pragma once

#include <expected>
#include <string_view>

#include "platform/url/url_pattern.h"

namespace orvek::platform::url::pattern {

// Accepted: literals, ".", "^", "$", "|", non-capturing groups "(?:...)",
// lookahead "(?=...)" and "(?!...)", the quantifiers * + ? {n} {n,} {n,m}
// (also lazy), classes [...] and [^...] with ranges, and the escapes \d \D
// \w \W \s \S \b \B \t \n \r \f \v \xHH (ASCII) and "\" before a syntax
// character. Everything else (lookbehind, named groups, back references,
// \p, \u, \c, \k, POSIX-style "[:" inside classes) is refused.
std::expected<void, PatternError> check_regexp_subset(std::string_view regexp);

}  // namespace orvek::platform::url::pattern
