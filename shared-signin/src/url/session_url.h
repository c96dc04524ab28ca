// The session hand-off address: the page a shell opens, instead of the web
// application's sign-in page, when it starts with a valid shared record.
#pragma once

#include <string>
#include <string_view>

namespace orvek::shared_signin::url {

// Percent-encodes every byte except A-Z a-z 0-9 - . _ ~ as "%XX" (upper-case hex).
std::string percent_encode(std::string_view text);

// base + "/api/sso/session?ticket=" + encoded ticket + "&next=" + encoded path.
// `next_path` should come from sanitize_next; it is encoded, not cleaned.
std::string session_url(std::string_view ticket, std::string_view next_path);

// Turns any start address into a path on the web application's own origin: "/"
// alone or "/" followed by something other than "/", never a scheme or a host.
std::string sanitize_next(std::string_view input);

}  // namespace orvek::shared_signin::url
