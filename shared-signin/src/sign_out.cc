/*
 * Signs the user out under the device lock, held from the first read to the marker write. The
 * record is loaded first because the logout request needs its refresh token, then the entry is
 * deleted, and the marker rises last. A store failure returns early and leaves the marker as it
 * was.
 */
#include "shared-signin/src/sign_out.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/net/requests.h"
#include "shared-signin/src/record.h"
#include "shared-signin/src/signin_dir.h"

namespace orvek::shared_signin {

bool write_signed_out_at(const std::filesystem::path& dir, std::int64_t value) {
  const std::string content = std::to_string(value) + "\n";
  const auto path = dir / "signed-out-at";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  // A write may take only part of the text; the next round continues after the bytes already
  // written.
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // an error, or a write that makes no progress
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // close comes first in the expression so that the descriptor is released after a failed write
  // too.
  return ::close(fd) == 0 && ok;
}

std::expected<bool, SignOutError> sign_out_everywhere(SigninContext& context) {
  auto lock = acquire_device_lock(context.dir, context.lock_wait);
  if (!lock) return std::unexpected(SignOutError::busy);

  // The lock guard releases on every path below.
  auto loaded = load_shared_record(context.vault, *context.store);
  if (!loaded) return std::unexpected(SignOutError::no_vault);
  const bool record_existed = loaded->has_value();
  if (record_existed && context.client) {
    net::logout_everywhere(*context.client, (*loaded)->refresh_token);
  }

  // Runs even when no record was loaded, and the marker still rises then.
  if (!delete_vault_record(context.vault, *context.store)) {
    return std::unexpected(SignOutError::no_vault);
  }

  (void)make_private_dir(context.dir);  // a failure shows at the write
  const std::int64_t now = now_ms();
  // Read under the lock, so that two sign-outs in the same millisecond still write different
  // values.
  const std::int64_t previous = read_signed_out_at(context.dir);
  // Not writable: ignored, and the other shells won't notice this sign-out.
  write_signed_out_at(context.dir, next_signed_out_at(now, previous));
  return record_existed;
}

}  // namespace orvek::shared_signin
