/*
 * Calls getrandom repeatedly until the span is full; an empty span succeeds without a call.
 */
#include "platform/os/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace orvek::platform::os {

std::expected<void, std::string> random_bytes(std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::string("getrandom: ") + std::strerror(errno));
    }
    // A large request can return fewer bytes than asked, so the next call continues behind them.
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

}  // namespace orvek::platform::os
