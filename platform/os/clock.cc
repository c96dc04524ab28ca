/*
 * Reads CLOCK_REALTIME, which can jump when the system time is set, into 64-bit fields.
 */
#include "platform/os/clock.h"

#include <time.h>

namespace orvek::platform::os {

WallTime wall_clock_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return WallTime{static_cast<std::int64_t>(ts.tv_sec), static_cast<std::int64_t>(ts.tv_nsec)};
}

}  // namespace orvek::platform::os
