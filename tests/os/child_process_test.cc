/*
 * Checks what a detached child gets as standard input and output, with and without sharing, and
 * how a failed start is reported. Each sharing test first swaps its own stream for a pipe, then
 * spawns a shell script that inherits it or not. The test has no handle to wait on, so the script
 * creates a marker file as its last step and the test polls for it.
 */
#include "platform/os/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace orvek::platform::os {
namespace {

namespace fs = std::filesystem;

// Swaps one of this process's standard streams for a pipe while it lives.
class PipedStream {
 public:
  // The original stream is duplicated before dup2 replaces it, as that copy is the sole way back
  // for the destructor.
  explicit PipedStream(int fd) : fd_(fd), saved_(::dup(fd)) {
    EXPECT_EQ(::pipe(ends_), 0);
    ::dup2(fd == STDIN_FILENO ? ends_[0] : ends_[1], fd);
  }
  ~PipedStream() {
    ::dup2(saved_, fd_);
    ::close(saved_);
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  void write(const std::string& text) {
    ASSERT_EQ(::write(ends_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends_[1]);
    // Also leaves a valid descriptor in the slot, so the destructor does not close the same number
    // twice.
    ends_[1] =
        ::open("/dev/null", O_WRONLY);  // the pipe's only writer is gone: readers see its end
  }
  // What arrived so far, without waiting.
  std::string read_now() {
    ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
    std::string out;
    char buf[256];
    ssize_t n;
    // This process still holds the write end, so a blocking read would hang on an empty pipe;
    // non-blocking, it returns -1 and ends the loop.
    while ((n = ::read(ends_[0], buf, sizeof buf)) > 0)
      out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fd_;
  int saved_;
  int ends_[2] = {-1, -1};
};

// Polls for up to 500 × 10 ms, about 5 s, then reads regardless: a file that never came gives an
// empty string.
std::string wait_for_file(const fs::path& path) {
  for (int i = 0; i < 500 && !fs::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SpawnDetached : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("spawn-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SpawnDetached, OutputGoesNowhereUnlessShared) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "null device");
    const auto done = dir_ / (shared ? "done-shared" : "done-null");
    PipedStream out(STDOUT_FILENO);
    // The marker comes after echo, so once it exists the output is already in the pipe.
    const std::string script = "echo hello; : > '" + done.string() + "'";
    const std::string args[] = {"-c", script};
    ASSERT_TRUE(spawn_detached("sh", args, {.inherit_input = false, .inherit_output = shared}));
    wait_for_file(done);
    EXPECT_EQ(out.read_now(), shared ? "hello\n" : "");
  }
}

TEST_F(SpawnDetached, InputIsEmptyUnlessShared) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "empty");
    const auto got = dir_ / (shared ? "got-shared" : "got-empty");
    const auto done = dir_ / (shared ? "done-shared" : "done-empty");
    PipedStream in(STDIN_FILENO);
    // Written and closed before the spawn; otherwise cat would inherit an open write end and never
    // see the end of its input.
    in.write("abc");
    const std::string script = "cat > '" + got.string() + "'; : > '" + done.string() + "'";
    const std::string args[] = {"-c", script};
    ASSERT_TRUE(spawn_detached("sh", args, {.inherit_input = shared, .inherit_output = false}));
    wait_for_file(done);
    EXPECT_EQ(wait_for_file(got), shared ? "abc" : "");
  }
}

TEST_F(SpawnDetached, MissingProgramIsAnError) {
  auto started = spawn_detached("orvek-no-such-program", {});
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().find("orvek-no-such-program"), std::string::npos);
}

}  // namespace
}  // namespace orvek::platform::os
