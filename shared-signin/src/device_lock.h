// The device lock: "device.lock" in the sign-in directory, held by whoever
// created it. It orders every change of the shared sign-in state across the
// maker's desktop shells and across the threads of one process alike; a lock
// older than 20 s counts as abandoned and is broken by the next acquirer.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace orvek::shared_signin {

struct LockError {
  enum class Kind {
    timeout,  // another holder kept a live lock for the whole wait; no message
    io,       // the directory or the lock file could not be created
  };
  Kind kind;
  std::string message;

  static LockError timeout() { return {Kind::timeout, {}}; }
  static LockError from_errno(std::string_view what, int err);
};

// Guard of a held lock. Release (explicit or on destruction) removes the lock
// file exactly once, and only while the file at the path is still the one this
// guard created: a lock broken as stale and taken over by another acquirer is
// left to its new holder.
class DeviceLock {
 public:
  DeviceLock(DeviceLock&& other) noexcept;
  DeviceLock& operator=(DeviceLock&& other) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock();

  void release();
  bool held() const { return held_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  friend std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path&,
                                                                  std::chrono::milliseconds);
  DeviceLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd), held_(true) {}

  std::filesystem::path path_;
  int fd_ = -1;  // kept open so the file's identity cannot be reused while held
  bool held_ = false;
};

// Creates the directory (with parents) and takes the lock, polling every 40 ms
// until `longest_wait` has passed. Blocks the calling thread.
std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                         std::chrono::milliseconds longest_wait);

namespace detail {
// Removes the lock file at `path` if it is still stale when judged again under
// an advisory lock on `dir`; false when it was not removed. An acquirer that
// judged a file stale may find it already replaced by a fresh holder's.
bool break_stale_lock(const std::filesystem::path& dir, const std::filesystem::path& path);
}  // namespace detail

}  // namespace orvek::shared_signin
