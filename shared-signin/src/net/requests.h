// The requests of the shared sign-in to the web sign-in API.
//
// Every request is a POST of a compact JSON object (keys in byte order) with
// Content-Type "application/json" to the API base address and the request's
// path. Texts go into bodies and headers exactly as given. Nothing here logs;
// the bearer credential of the ticket request never appears in an error.
// All calls block; a client may be used from any thread.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/http/client.h"
#include "shared-signin/src/net/api_error.h"

namespace orvek::shared_signin::net {

struct Session {
  std::string user_id;  // not empty
  std::string token;
  std::string refresh_token;
  bool operator==(const Session&) const = default;
};

struct RefreshedTokens {
  std::string token;
  std::string refresh_token;
  bool operator==(const RefreshedTokens&) const = default;
};

// 401 and 403: refused; 2xx: the body as JSON (malformed when it cannot be read
// in time or is not JSON); any other status: offline. Only a 2xx body is read.
// The reply is consumed.
std::expected<nlohmann::json, SignInApiError> read_json_reply(platform::http::Response reply);

// POST /api/auth/refresh {"refreshToken"}: needs string members token and refreshToken.
std::expected<RefreshedTokens, SignInApiError> refresh_tokens(platform::http::Client& client,
                                                              std::string_view refresh_token);

// POST /api/sso/ticket {"panel":"ivra-desktop"} with the access token as bearer
// credential: needs a string ticket of at least 16 bytes. An access token that
// a header cannot carry answers offline and sends nothing.
std::expected<std::string, SignInApiError> mint_ticket(platform::http::Client& client,
                                                       std::string_view access_token);

// POST /api/sso/client-session {"ticket"}: needs user.id (a non-empty string),
// token and refreshToken (strings).
std::expected<Session, SignInApiError> client_session(platform::http::Client& client,
                                                      std::string_view ticket);

// POST /api/auth/logout {"everywhere":true,"refreshToken"}. The outcome is not
// reported and the reply's body is never read.
void logout_everywhere(platform::http::Client& client, std::string_view refresh_token);

}  // namespace orvek::shared_signin::net
