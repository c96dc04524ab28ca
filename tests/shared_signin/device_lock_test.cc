/*
 * Exercises a lock made of a file named device.lock in a private directory: taking it, waiting for
 * it, breaking it once its modification time is over 20 s old, and giving it back. The fixture
 * plants files and shifts their times, so staleness is tested without waiting for it.
 * Single-threaded tests replay the risky orders step by step; the last two let threads and then
 * processes compete and count overlaps. A wait of 0ms is used where the answer should come from
 * the current state alone.
 */
#include "shared-signin/src/device_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "shared-signin/src/signin_dir.h"

// POSIX leaves it to the program to declare this variable; it is passed on to the spawned
// contenders.
extern char** environ;

namespace orvek::shared_signin {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class DeviceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("device-lock-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left. The directory is not
    // created here, because creating it is part of what acquiring does.
    fs::remove_all(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path lock_path() const { return dir_ / "device.lock"; }

  // A lock file left by someone else, modified `age` ago (negative: in the future).
  void plant(std::chrono::seconds age) {
    // Made private first, since acquiring refuses a directory that others can write to and would
    // fail before it looked at the file. The planted text differs from this process's own line, so
    // reading the file later tells who holds it.
    ASSERT_TRUE(make_private_dir(dir_));
    std::ofstream(lock_path()) << "999999\n";
    set_age(lock_path(), age);
  }

  static void set_age(const fs::path& path, std::chrono::seconds age) {
    // time() reads a coarse clock that can lag a second behind at its edge.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Leaves the access time alone and sets the modification time to now minus age: 21s gives a
    // file 21 seconds old, -60s one dated a minute ahead.
    const timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec - age.count(), now.tv_nsec}};
    // Acts on the path itself, not a link's target, and works on a directory too, which the
    // unremovable lock below relies on.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(DeviceLockTest, CreatesDirectoryAndFileWithPidAndRemovesItOnce) {
  auto lock = acquire_device_lock(dir_ / "nested", 0ms);
  ASSERT_TRUE(lock) << lock.error().message;
  const auto path = dir_ / "nested" / "device.lock";
  EXPECT_EQ(lock->path(), path);
  EXPECT_TRUE(lock->held());
  EXPECT_EQ(read(path), std::to_string(getpid()) + "\n");

  lock->release();
  EXPECT_FALSE(lock->held());
  EXPECT_FALSE(fs::exists(path));

  // A second release, and the destructor after it, must not touch a new holder's file.
  auto next = acquire_device_lock(dir_ / "nested", 0ms);
  ASSERT_TRUE(next);
  lock->release();
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(DeviceLockTest, DestructionAndMoveReleaseExactlyOnce) {
  {
    auto lock = acquire_device_lock(dir_, 0ms);
    ASSERT_TRUE(lock);
    DeviceLock moved = std::move(*lock);
    EXPECT_TRUE(moved.held());
    // After the move the source must hold nothing, or both destructors at the end of this block
    // would try to release one file.
    EXPECT_FALSE(lock->held());
  }
  EXPECT_FALSE(fs::exists(lock_path()));
}

TEST_F(DeviceLockTest, LiveLockTimesOutAfterTheWaitAndNotBefore) {
  auto holder = acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(holder);

  auto once = acquire_device_lock(dir_, 0ms);
  ASSERT_FALSE(once);
  EXPECT_EQ(once.error().kind, LockError::Kind::timeout);
  // A timeout is told by its kind alone; the message stays empty, unlike for an I/O error.
  EXPECT_TRUE(once.error().message.empty());

  const auto start = std::chrono::steady_clock::now();
  auto waited = acquire_device_lock(dir_, 3s);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error().kind, LockError::Kind::timeout);
  // The lower bound shows that the full wait is used; the upper one leaves 3 s of slack for retry
  // pauses and a busy machine.
  EXPECT_GE(elapsed, 3s);
  EXPECT_LT(elapsed, 6s);
  EXPECT_TRUE(fs::exists(lock_path())) << "a live lock is never removed";
}

TEST_F(DeviceLockTest, StalenessDecidesWhetherAPlantedLockIsBroken) {
  struct Row {
    std::chrono::seconds age;
    bool taken;
    const char* why;
  };
  // The first two ages sit one second either side of the limit. The 100ms wait keeps the 19s file
  // at about 19.1 s, so it cannot grow stale during the attempt.
  const Row rows[] = {
      {21s, true, "older than 20 s: broken at once"},
      {19s, false, "younger than 20 s: waited for"},
      {-60s, false, "dated in the future: never stale"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    plant(row.age);
    auto lock = acquire_device_lock(dir_, 100ms);
    EXPECT_EQ(lock.has_value(), row.taken);
    if (lock) {
      EXPECT_EQ(read(lock_path()), std::to_string(getpid()) + "\n");
    } else {
      EXPECT_EQ(read(lock_path()), "999999\n") << "the other holder's file is untouched";
    }
    fs::remove_all(dir_);
  }
}

TEST_F(DeviceLockTest, StaleLockThatCannotBeRemovedEndsInTimeout) {
  // A non-empty directory named device.lock: old enough to be stale, but unlink() fails.
  ASSERT_TRUE(make_private_dir(dir_));
  // The inner directory has to exist before the age is set, because adding an entry renews the
  // parent's modification time.
  fs::create_directories(lock_path() / "inner");
  set_age(lock_path(), 60s);
  const auto start = std::chrono::steady_clock::now();
  auto lock = acquire_device_lock(dir_, 300ms);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Kind::timeout);
  // A failed removal must neither end the attempt early nor keep it going past its deadline.
  EXPECT_GE(elapsed, 300ms);
  EXPECT_LT(elapsed, 3s);
}

TEST_F(DeviceLockTest, ReleaseLeavesALockTakenOverByAnotherAcquirer) {
  auto first = acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(first);
  set_age(lock_path(), 25s);  // the first holder took too long
  // Both holders live in this process and write the same process id, so the file's content cannot
  // tell them apart. Release has to recognise its own file by something else.
  auto second = acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(second) << "a stale lock is broken";
  first->release();
  EXPECT_TRUE(fs::exists(lock_path())) << "the late release must not remove the new holder's file";
  second->release();
  EXPECT_FALSE(fs::exists(lock_path()));
}

// Two acquirers judge the same file stale; the first breaks it and takes the
// lock. The second's break must then leave the first's fresh file alone.
TEST_F(DeviceLockTest, BreakingAJudgedStaleLockSparesItsFreshReplacement) {
  // Replays the race in one thread: the first break removes the planted file, a fresh lock takes
  // its place, and the second break, called as if from the old judgement, must answer false and
  // remove nothing.
  plant(30s);
  ASSERT_TRUE(detail::break_stale_lock(dir_, lock_path()));
  auto first = acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(first);
  EXPECT_FALSE(detail::break_stale_lock(dir_, lock_path()));
  EXPECT_TRUE(fs::exists(lock_path()));
  auto second = acquire_device_lock(dir_, 0ms);
  EXPECT_FALSE(second) << "only one holder";
}

// Someone else's directory, or one that others may write, is never used: they
// could plant a lock or a link in it.
TEST_F(DeviceLockTest, DirectoryThatIsNotPrivateIsAnIoError) {
  fs::create_directories(dir_);
  // Opens the directory to group and others, which alone must be enough for a refusal, before any
  // lock file is created.
  fs::permissions(dir_, fs::perms::all);
  auto lock = acquire_device_lock(dir_, 0ms);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Kind::io);
  EXPECT_FALSE(fs::exists(lock_path()));

  fs::permissions(dir_, fs::perms::owner_all);
  if (geteuid() == 0) {  // only root can hand a directory to another user
    ASSERT_EQ(chown(dir_.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(acquire_device_lock(dir_, 0ms)) << "owned by another user";
    // Ownership goes back to root so that the last check finds a directory that is private in both
    // respects.
    ASSERT_EQ(chown(dir_.c_str(), 0, 0), 0);
  }
  // The returned lock is a temporary, so it is released again at the end of this statement.
  EXPECT_TRUE(acquire_device_lock(dir_, 0ms)) << "private again";
}

TEST_F(DeviceLockTest, NewDirectoryIsCreatedPrivate) {
  ASSERT_TRUE(acquire_device_lock(dir_ / "a" / "b", 0ms));
  // The mask drops special bits such as set-group-ID, which a parent directory may pass on, and
  // compares the nine permission bits alone.
  EXPECT_EQ(fs::status(dir_ / "a" / "b").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(DeviceLockTest, PathThatIsAFileFailsAtOnceWithIoError) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "plain") << "x";
  // Waiting cannot turn a file into a directory, so the error must come within 1 s although 3 s
  // are allowed.
  const auto start = std::chrono::steady_clock::now();
  auto lock = acquire_device_lock(dir_ / "plain", 3s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Kind::io);
  EXPECT_FALSE(lock.error().message.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(DeviceLockTest, TwoThreadsOfOneProcessExcludeEachOther) {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> failures{0};
  auto worker = [&] {
    for (int i = 0; i < 10; ++i) {
      // The 10s wait stays below the 20 s staleness limit, while each turn holds the lock for
      // about a millisecond, so a failure here points to a waiter that was starved or an error.
      auto lock = acquire_device_lock(dir_, 10s);
      if (!lock) {
        ++failures;
        continue;
      }
      // fetch_add returns the count before the addition, so anything but 0 means the other thread
      // was inside. The counters are atomic to stay exact even when the lock fails.
      if (inside.fetch_add(1) != 0) ++overlaps;
      std::this_thread::sleep_for(1ms);
      inside.fetch_sub(1);
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(failures, 0);
}

// Many processes contend for the lock while some of them die holding it; no two
// may ever be inside at once, and the run must end in bounded time.
TEST_F(DeviceLockTest, ProcessesNeverOverlapWhileStaleLocksAreBroken) {
  fs::create_directories(dir_);
  const auto shared_file = dir_ / "shared";
  {
    std::ofstream out(shared_file, std::ios::binary);
    // 16 zero bytes are two 64-bit counters, read back at the end as those still inside and the
    // overlaps seen.
    const std::string zeros(16, '\0');
    out.write(zeros.data(), zeros.size());
  }
  constexpr int kProcesses = 12;
  const std::string lock_dir = (dir_ / "lockdir").string();
  const std::string shared_path = shared_file.string();

  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    // Every contender but one abandons a stale lock now and then.
    std::string abandon_every = i == 0 ? "0" : std::to_string(5 + i);
    std::vector<std::string> args = {LOCK_CONTENDER, lock_dir, shared_path, "25", abandon_every};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn returns;
    // the list has to end with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, LOCK_CONTENDER, nullptr, nullptr, argv.data(), environ), 0);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    // Every child is reaped before the counters are read, so no contender can still be changing
    // them.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "contender " << pid;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;

  // Starting at -1 makes a missing or short file fail the checks for 0 instead of passing
  // unnoticed.
  std::int64_t counters[2] = {-1, -1};
  std::ifstream(shared_file, std::ios::binary)
      .read(reinterpret_cast<char*>(counters), sizeof counters);
  EXPECT_EQ(counters[0], 0) << "nobody left inside";
  EXPECT_EQ(counters[1], 0) << "overlaps";
  EXPECT_LT(elapsed, 120s);
}

}  // namespace
}  // namespace orvek::shared_signin
