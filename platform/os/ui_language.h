// The user's interface language as a Windows language identifier, so callers
// can reason about it the same way on every platform.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvek::platform::os {

// Primary language in the low 10 bits, sub-language above them (0x0429 is
// Persian, 0x0409 English). Read from the first of LANGUAGE (its first entry),
// LC_ALL, LC_MESSAGES and LANG that is set and not empty.
std::uint16_t user_ui_language();

// The identifier for one locale name such as "fa_IR.UTF-8" or "en". "C",
// "POSIX", an empty name and languages without a Windows identifier give
// English (0x0409), the fallback Windows itself uses.
std::uint16_t language_id_for_locale(std::string_view locale);

}  // namespace orvek::platform::os
