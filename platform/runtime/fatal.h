// Stopping the process on a broken invariant.
#pragma once

#include <string_view>

namespace orvek::platform::runtime {

// Writes `message` to standard error and aborts without unwinding.
[[noreturn]] void fatal(std::string_view message);

}  // namespace orvek::platform::runtime
