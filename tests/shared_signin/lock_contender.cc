// One contender of the device-lock exclusion run: takes and releases the lock
// in a loop and checks, inside each critical section, that nobody else is in.
// Now and then it plays a holder that dies: it takes the lock, backdates the
// file past the staleness limit and leaves without releasing it.
//
//   lock_contender DIR SHARED_FILE ITERATIONS ABANDON_EVERY
//
// SHARED_FILE holds two 64-bit counters (mapped shared): the number of
// contenders inside, and the overlaps seen. Exit code 0, or 1 on a failure.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "shared-signin/src/device_lock.h"

namespace {

struct Shared {
  std::atomic<std::int64_t> inside;
  std::atomic<std::int64_t> overlaps;
};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// Leaves a lock file behind as a crashed holder would, dated 30 s ago.
void abandon(orvek::shared_signin::DeviceLock lock) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec - 30, now.tv_nsec}};
  utimensat(AT_FDCWD, lock.path().c_str(), times, 0);
  // Moving the guard into a leaked allocation skips its release.
  new orvek::shared_signin::DeviceLock(std::move(lock));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: lock_contender DIR SHARED_FILE ITERATIONS ABANDON_EVERY\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int iterations = std::atoi(argv[3]);
  const int abandon_every = std::atoi(argv[4]);

  int fd = open(argv[2], O_RDWR);
  if (fd < 0) return 1;
  void* mem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mem == MAP_FAILED) return 1;
  auto* shared = static_cast<Shared*>(mem);

  for (int i = 1; i <= iterations; ++i) {
    auto lock = orvek::shared_signin::acquire_device_lock(dir, std::chrono::seconds(30));
    if (!lock) {
      std::fprintf(stderr, "lock_contender: %s\n",
                   lock.error().kind == orvek::shared_signin::LockError::Kind::timeout
                       ? "timeout"
                       : lock.error().message.c_str());
      return 1;
    }
    if (abandon_every > 0 && i % abandon_every == 0) {
      abandon(std::move(*lock));
      continue;
    }
    if (shared->inside.fetch_add(1) != 0) shared->overlaps.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    shared->inside.fetch_sub(1);
    lock->release();
  }
  return 0;
}
