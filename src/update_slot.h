// The self-update download state: at most one download at a time.
#pragma once

#include <cstdint>
#include <exception>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace orvek::app {

struct UpdateDownload {
  std::filesystem::path installer;
  std::uint64_t total = 0;     // as announced by the page; 0 when unknown
  std::uint64_t received = 0;  // bytes written so far
};

// Registered empty with the application state at set-up; the update
// commands receive it from there.
struct UpdateSlot {
  std::mutex mutex;
  std::optional<UpdateDownload> download;  // guarded by `mutex`
  // Set when a holder of `mutex` unwound while holding it: the download may
  // be half-changed, so nobody uses it again. Guarded by `mutex`.
  bool poisoned = false;
};

// Holds the slot's lock; marks the slot poisoned if it is released while an
// exception unwinds through its holder.
class UpdateSlotLock {
 public:
  // The lock, or "state poisoned" when an earlier holder failed while holding it.
  static std::expected<UpdateSlotLock, std::string> take(UpdateSlot& slot) {
    UpdateSlotLock lock(slot);
    if (slot.poisoned) return std::unexpected(std::string("state poisoned"));
    return lock;
  }
  UpdateSlotLock(UpdateSlotLock&& other) noexcept
      : slot_(other.slot_),
        lock_(std::move(other.lock_)),
        unwinding_at_start_(other.unwinding_at_start_) {}
  UpdateSlotLock& operator=(UpdateSlotLock&&) = delete;
  ~UpdateSlotLock() {
    if (lock_.owns_lock() && std::uncaught_exceptions() > unwinding_at_start_) {
      slot_->poisoned = true;
    }
  }

  std::optional<UpdateDownload>& download() { return slot_->download; }

 private:
  explicit UpdateSlotLock(UpdateSlot& slot)
      : slot_(&slot), lock_(slot.mutex), unwinding_at_start_(std::uncaught_exceptions()) {}
  UpdateSlot* slot_;
  std::unique_lock<std::mutex> lock_;
  int unwinding_at_start_;
};

}  // namespace orvek::app
