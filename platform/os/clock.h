// The system's wall clock at its full resolution.
#pragma once

#include <cstdint>

namespace orvek::platform::os {

// Time since 1970-01-01 00:00:00 UTC. A clock set before 1970 gives a negative
// count; callers decide what that means.
struct WallTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;  // 0 to 999,999,999, also for negative seconds
};

WallTime wall_clock_now();

}  // namespace orvek::platform::os
