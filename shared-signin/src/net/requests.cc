/*
 * Sends the sign-in requests and turns their replies into typed results or errors. The token,
 * ticket and session calls go through ask, which chains post and read_json_reply, and then pick
 * the string members they need from the JSON; logout_everywhere calls post alone. A failure before
 * a reply arrives comes out as kOffline, a 2xx body without the needed members as kMalformed. The
 * request body, the credential header and the text of a reply are wiped after use.
 */
#include "shared-signin/src/net/requests.h"

#include <string.h>

#include <optional>

#include "shared-signin/src/api_base.h"

namespace orvek::shared_signin::net {
namespace {

using nlohmann::json;
using platform::http::Client;
using platform::http::Header;
using platform::http::Request;
using platform::http::Response;

// Request bodies and credential headers hold tokens: their copies are wiped once sent.
void wipe(std::string& text) {
  // Growing to the full capacity does not reallocate and brings bytes left behind the current end
  // into the wiped range. explicit_bzero is used because a plain memset before clear() could be
  // optimized away.
  text.resize(text.capacity());
  explicit_bzero(text.data(), text.size());
  text.clear();
}

// The destructor does the wiping, so every return from post is covered, whether the send worked or
// not. Only headers flagged sensitive are touched.
struct WipedRequest {
  Request request;
  ~WipedRequest() {
    wipe(request.body);
    for (Header& header : request.headers) {
      if (header.sensitive) wipe(header.value);
    }
  }
};

// Compact JSON; the object's members come out in the byte order of their keys.
// Nothing when a text is not UTF-8, which JSON cannot carry.
std::optional<std::string> compact(const json& body) {
  try {
    return body.dump();
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

// The only error from here is kOffline; a reply with any status counts as success and is judged by
// read_json_reply. A body that is not UTF-8 ends the call before anything is sent.
std::expected<Response, SignInApiError> post(Client& client, std::string_view path,
                                             const json& body,
                                             std::optional<std::string_view> bearer = {}) {
  WipedRequest wiped;
  Request& request = wiped.request;
  std::optional<std::string> text = compact(body);
  if (!text) return std::unexpected(SignInApiError::kOffline);
  request.method = "POST";
  request.url = api_base_address() + std::string(path);
  request.body = std::move(*text);
  request.headers.push_back(Header{"Content-Type", "application/json", false});
  if (bearer) {
    // The true flag marks the header as sensitive, which is what the destructor of WipedRequest
    // looks for.
    Header authorization{"Authorization", "Bearer ", true};
    authorization.value.reserve(authorization.value.size() + bearer->size());
    authorization.value.append(*bearer);
    request.headers.push_back(std::move(authorization));
  }
  auto reply = client.send(request);
  if (!reply) return std::unexpected(SignInApiError::kOffline);
  return std::move(*reply);
}

// The pointer refers into `object` and is valid only while that value lives. Null stands both for
// a missing member and for a value that is not an object.
const json* member(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// A member of another type, null included, counts as missing; without the type check get would
// throw.
std::optional<std::string> string_member(const json& object, const char* name) {
  const json* value = member(object, name);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::expected<json, SignInApiError> ask(Client& client, std::string_view path, const json& body,
                                        std::optional<std::string_view> bearer = {}) {
  auto reply = post(client, path, body, bearer);
  if (!reply) return std::unexpected(reply.error());
  return read_json_reply(std::move(*reply));
}

}  // namespace

// The status is judged before the body is touched: 302 is offline, while 204 with an empty body is
// malformed, since empty text is not JSON.
std::expected<json, SignInApiError> read_json_reply(Response reply) {
  const int status = reply.status();
  if (status == 401 || status == 403) return std::unexpected(SignInApiError::kRefused);
  if (status < 200 || status > 299) return std::unexpected(SignInApiError::kOffline);
  auto body = reply.read_body();
  if (!body) return std::unexpected(SignInApiError::kMalformed);
  json value = json::parse(*body, nullptr, /*allow_exceptions=*/false);
  // Wiped before the check below, so that text which fails to parse is cleared too; the parsed
  // value holds its own copies.
  wipe(*body);
  if (value.is_discarded()) return std::unexpected(SignInApiError::kMalformed);
  return value;
}

std::expected<RefreshedTokens, SignInApiError> refresh_tokens(Client& client,
                                                              std::string_view refresh_token) {
  auto value = ask(client, "/api/auth/refresh", json{{"refreshToken", refresh_token}});
  if (!value) return std::unexpected(value.error());
  std::optional<std::string> token = string_member(*value, "token");
  std::optional<std::string> refresh = string_member(*value, "refreshToken");
  // Both tokens must be there: a reply with only one of them yields nothing, so a caller never
  // gets half a pair.
  if (!token || !refresh) return std::unexpected(SignInApiError::kMalformed);
  return RefreshedTokens{std::move(*token), std::move(*refresh)};
}

std::expected<std::string, SignInApiError> mint_ticket(Client& client,
                                                       std::string_view access_token) {
  auto value = ask(client, "/api/sso/ticket", json{{"panel", "ivra-desktop"}}, access_token);
  if (!value) return std::unexpected(value.error());
  std::optional<std::string> ticket = string_member(*value, "ticket");
  // A ticket of 15 bytes is treated like a missing one.
  if (!ticket || ticket->size() < 16) return std::unexpected(SignInApiError::kMalformed);
  return std::move(*ticket);
}

std::expected<Session, SignInApiError> client_session(Client& client, std::string_view ticket) {
  auto value = ask(client, "/api/sso/client-session", json{{"ticket", ticket}});
  if (!value) return std::unexpected(value.error());
  const json* user = member(*value, "user");
  // `user` points into *value, which therefore has to stay alive until the id is copied out.
  std::optional<std::string> id = user ? string_member(*user, "id") : std::nullopt;
  std::optional<std::string> token = string_member(*value, "token");
  std::optional<std::string> refresh = string_member(*value, "refreshToken");
  if (!id || id->empty() || !token || !refresh) {
    return std::unexpected(SignInApiError::kMalformed);
  }
  return Session{std::move(*id), std::move(*token), std::move(*refresh)};
}

// Uses post rather than ask because ask would read a 2xx body. Errors from post are dropped as
// well, so a caller cannot tell whether the request went out.
void logout_everywhere(Client& client, std::string_view refresh_token) {
  // The reply, whatever its status, is dropped unread.
  (void)post(client, "/api/auth/logout",
             json{{"everywhere", true}, {"refreshToken", refresh_token}});
}

}  // namespace orvek::shared_signin::net
