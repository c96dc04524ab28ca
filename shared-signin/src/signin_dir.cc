/*
 * Finds and checks the sign-in directory and reads the marker in it. Reading goes through
 * is_private_dir first, then parse_signed_out_at; every failure on that path ends as 0, the same
 * as no marker.
 */
#include "shared-signin/src/signin_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/base/text.h"
#include "platform/os/process.h"

namespace orvek::shared_signin {

std::string signin_dir_name(std::string_view home) {
  // The low half of a product depends only on the low halves of its factors, so 32-bit arithmetic
  // that wraps gives the same digits as the full hash cut down.
  std::uint32_t hash = 0x84222325u;
  for (unsigned char byte : home) {
    hash ^= byte;
    hash *= 0x1B3u;
  }
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", hash);
  return std::string("orvek-signin-") + digits;
}

std::filesystem::path signin_dir() {
  using platform::os::env_var;
  if (auto dir = env_var("ORVEK_SIGNIN_DIR"); dir && !dir->empty()) return *dir;

  std::filesystem::path base;
  if (auto runtime = env_var("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    base = *runtime;
  } else {
    base = platform::os::temp_dir();
  }
  auto home = env_var("HOME");
  std::string_view hashed;
  // `hashed` points into `home`, which must outlive the call below.
  if (home && text::is_valid_utf8(*home)) hashed = *home;
  return base / signin_dir_name(hashed);
}

std::int64_t parse_signed_out_at(std::string_view text) {
  if (!text::is_valid_utf8(text)) return 0;
  text = text::trim_unicode_whitespace(text);
  // from_chars accepts a minus sign but no plus, so one plus is removed by hand: "+5" gives 5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // "+-5" must not pass as a value.
    if (text.empty() || text.front() == '-') return 0;
  }
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" gives 0, as does a number too large for 64 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

bool is_private_dir(const std::filesystem::path& dir) {
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::expected<void, std::string> make_private_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
  if (ec) return std::unexpected(ec.message());
  // An existing path is no error here, since another shell may have created it first; the checks
  // below decide whether it can be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(dir.string() + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0)
    return std::unexpected(dir.string() + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(dir.string() + ": " + std::strerror(ENOTDIR));
  if (!is_private_dir(dir)) {
    return std::unexpected(dir.string() + ": not owned by this user or writable by others");
  }
  return {};
}

std::int64_t read_signed_out_at(const std::filesystem::path& dir) {
  if (!is_private_dir(dir)) return 0;
  int fd = ::open((dir / "signed-out-at").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string content;
  char buffer[256];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Tested before the append, so the buffer never exceeds 4096 + 256 = 4352 bytes, and content
    // above 4096 bytes is turned down.
    if (n < 0 || content.size() > 4096) {  // a read error, or far more than a marker holds
      ::close(fd);
      return 0;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return parse_signed_out_at(content);
}

std::int64_t next_signed_out_at(std::int64_t now, std::int64_t previous) {
  // Tested first because previous + 1 would overflow. With the clock set back, now 5000 and
  // previous 7000 give 7001.
  if (previous == std::numeric_limits<std::int64_t>::max()) return previous;
  return std::max(now, previous + 1);
}

}  // namespace orvek::shared_signin
