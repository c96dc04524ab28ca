// The base address of the web sign-in API: "https://" and the web application
// host, no slash at the end. Every request path and the session hand-off
// address are appended to it.
#pragma once

#include <string>

#include "build_settings.h"

namespace orvek::shared_signin {

inline std::string api_base_address() { return "https://" + std::string(build::kWebHost); }

}  // namespace orvek::shared_signin
