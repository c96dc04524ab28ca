// The sharing switch of the shared sign-in and the marker value this process
// last acted on.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace orvek::app::signin {

// The log prefix of every sign-in line.
inline constexpr std::string_view kLogPrefix = "[orvek-signin] ";

// Off only when ORVEK_SHARED_SIGNIN, trimmed of Unicode white space, is
// exactly "0"; unset or not UTF-8 means on. Read anew on every call.
bool shared_signin_enabled();

// The signed-out-at marker value (ms since 1970) this process last took as its
// starting point or acted on; 0 at start. Atomic operations only.
inline std::atomic<std::int64_t> LAST_SEEN_SIGNOUT{0};

// Writes one sign-in log line: the prefix, `text` and a line feed.
void log_line(std::string_view text);

}  // namespace orvek::app::signin
