// The HTTPS client that every sign-in context carries.
#pragma once

#include <memory>

#include "platform/http/client.h"

namespace orvek::shared_signin::net {

// User-Agent "OrvekDesktop-Signin/0.1.0", 4 s to connect, 8 s to the head of a
// reply, and 8 s more to read a success body, counted from the start of the read.
platform::http::ClientOptions signin_client_options();

// A client with signin_client_options(); when that cannot be built, one with
// the HTTP client's defaults alone. Stops the process when neither can be built.
std::unique_ptr<platform::http::Client> signin_http_client();

}  // namespace orvek::shared_signin::net
