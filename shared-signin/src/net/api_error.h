// How a request to the web sign-in API failed.
#pragma once

namespace orvek::shared_signin::net {

enum class SignInApiError {
  kRefused,    // status 401 or 403
  kOffline,    // no reply (no connection, TLS, a time limit, a request that could not be
               // built), or a status that is neither 2xx nor 401 or 403
  kMalformed,  // a 2xx reply whose body could not be read in time, is not JSON, or lacks
               // what the request needs
};

}  // namespace orvek::shared_signin::net
