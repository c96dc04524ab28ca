// A unit of work handed to the event loop. Move-only, so it may own what it captures.
#pragma once

#include <functional>

namespace orvek::platform::shell {

using Task = std::move_only_function<void()>;

}  // namespace orvek::platform::shell
