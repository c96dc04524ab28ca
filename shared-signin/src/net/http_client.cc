/*
 * Builds the HTTP client for the sign-in requests, trying the sign-in options first and the
 * library defaults second.
 */
#include "shared-signin/src/net/http_client.h"

#include <cstdio>
#include <cstdlib>

namespace orvek::shared_signin::net {

platform::http::ClientOptions signin_client_options() {
  using std::chrono::seconds;
  platform::http::ClientOptions options;
  options.user_agent = "OrvekDesktop-Signin/0.1.0";
  options.connect_timeout = seconds(4);
  options.head_timeout = seconds(8);
  options.body_timeout = seconds(8);
  return options;
}

std::unique_ptr<platform::http::Client> signin_http_client() {
  if (auto client = platform::http::Client::create(signin_client_options())) {
    return std::move(*client);
  }
  if (auto fallback = platform::http::Client::create({})) return std::move(*fallback);
  // No caller gets a null pointer: the process ends here, so make_signin_context can store the
  // result without a check.
  std::fputs("sign-in HTTP client cannot be built\n", stderr);
  std::abort();
}

}  // namespace orvek::shared_signin::net
