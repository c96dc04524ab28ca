#include "shared-signin/src/device_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "platform/os/clock.h"
#include "platform/os/process.h"
#include "shared-signin/src/signin_dir.h"

namespace orvek::shared_signin {
namespace {

constexpr std::int64_t kStaleAfterNs = 20'000'000'000;  // 20 s
constexpr auto kPollInterval = std::chrono::milliseconds(40);

std::int64_t to_ns(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Stale: modified more than 20 s ago. A time in the future is never stale.
bool is_stale(const struct stat& st) {
  const auto now = platform::os::wall_clock_now();
  const std::int64_t now_ns = now.seconds * 1'000'000'000 + now.nanoseconds;
  const std::int64_t mtime_ns = to_ns(st.st_mtim);
  return mtime_ns <= now_ns && now_ns - mtime_ns > kStaleAfterNs;
}

// Removing a stale lock and releasing one's own are both "check, then unlink";
// an advisory lock on the sign-in directory keeps our processes from doing that
// at the same time, so that two acquirers that judge the same file stale cannot
// both go on to hold the lock (the second would otherwise remove the file the
// first has just created), and a release cannot remove a successor's file.
class DirectoryGuard {
 public:
  explicit DirectoryGuard(const std::filesystem::path& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~DirectoryGuard() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the advisory lock
  }
  DirectoryGuard(const DirectoryGuard&) = delete;
  DirectoryGuard& operator=(const DirectoryGuard&) = delete;

 private:
  int fd_;
};

}  // namespace

namespace detail {

bool break_stale_lock(const std::filesystem::path& dir, const std::filesystem::path& path) {
  DirectoryGuard guard(dir);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !is_stale(st)) return false;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace detail

LockError LockError::from_errno(std::string_view what, int err) {
  return {Kind::io, std::string(what) + ": " + std::strerror(err)};
}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), held_(other.held_) {
  other.fd_ = -1;
  other.held_ = false;
}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    held_ = other.held_;
    other.fd_ = -1;
    other.held_ = false;
  }
  return *this;
}

DeviceLock::~DeviceLock() { release(); }

void DeviceLock::release() {
  if (!held_) return;
  held_ = false;
  {
    DirectoryGuard guard(path_.parent_path());
    struct stat ours {
    }, current{};
    const bool same_file = ::fstat(fd_, &ours) == 0 && ::lstat(path_.c_str(), &current) == 0 &&
                           ours.st_dev == current.st_dev && ours.st_ino == current.st_ino;
    if (same_file) ::unlink(path_.c_str());  // a failure is ignored
  }
  ::close(fd_);
  fd_ = -1;
}

std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                         std::chrono::milliseconds longest_wait) {
  if (auto made = make_private_dir(dir); !made) {
    return std::unexpected(LockError{LockError::Kind::io, made.error()});
  }

  const auto path = dir / "device.lock";
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      // The content is informational; a failed write leaves the lock taken all the same.
      const std::string content = std::to_string(platform::os::process_id()) + "\n";
      [[maybe_unused]] auto written = ::write(fd, content.data(), content.size());
      return DeviceLock(path, fd);
    }
    if (errno != EEXIST) return std::unexpected(LockError::from_errno(path.string(), errno));

    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && is_stale(st) && detail::break_stale_lock(dir, path)) {
      continue;  // try again at once
    }
    // Live, just released, or stale but not removable: wait, so that even a lock
    // that cannot be broken ends in a timeout rather than a busy loop.
    if (std::chrono::steady_clock::now() - started >= longest_wait) {
      return std::unexpected(LockError::timeout());
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace orvek::shared_signin
