// The self-update download state: at most one download at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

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
};

}  // namespace orvek::app
