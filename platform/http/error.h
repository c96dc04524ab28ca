// What went wrong with a request, told without any header value or body.
#pragma once

#include <string>

namespace orvek::platform::http {

struct Error {
  enum class Kind {
    kInvalidRequest,  // the request could not be built; nothing was sent
    kSetup,           // the client library could not be set up
    kConnect,         // no connection (name resolution, refused, unreachable)
    kTls,             // the TLS handshake or certificate check failed
    kTimeout,         // a time limit ran out
    kTransport,       // the exchange broke off or was not valid HTTP
  };
  Kind kind;
  std::string message;
};

}  // namespace orvek::platform::http
