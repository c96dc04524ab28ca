// The built program's start-up without a display, run as a child process: a
// command-line mode never needs one, and a start of the shell that cannot
// open one stops with the shell's own message. The Secret Service is out of
// reach here on purpose (the state mode then reports "signed out"), so no
// other test's stored entry can change the answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace orvek::app {
namespace {

namespace fs = std::filesystem;

struct Ended {
  bool exited = false;
  int code = -1;   // when exited
  int signal = 0;  // when killed by a signal
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/orvek-start-up-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with `args` and no display; `extra` is added to the
  // environment ("NAME=value").
  Ended run(std::vector<std::string> args, std::vector<std::string> extra = {}) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
      std::string text = *entry;
      std::string name = text.substr(0, text.find('='));
      if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "DBUS_SESSION_BUS_ADDRESS" ||
          name == "ORVEK_SIGNIN_DIR" || name == "ORVEK_SHARED_SIGNIN") {
        continue;
      }
      env.push_back(text);
    }
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir_ / "no-bus").string());
    env.push_back("ORVEK_SIGNIN_DIR=" + (dir_ / "signin").string());
    env.insert(env.end(), extra.begin(), extra.end());
    args.insert(args.begin(), ORVEK_PROGRAM);

    auto pointers = [](std::vector<std::string>& texts) {
      std::vector<char*> out;
      for (auto& text : texts) out.push_back(text.data());
      out.push_back(nullptr);
      return out;
    };
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto argv = pointers(args);
    auto envp = pointers(env);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Ended ended;
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return ended;
    int status = 0;
    waitpid(pid, &status, 0);
    ended.exited = WIFEXITED(status);
    if (ended.exited) ended.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    ended.out = slurp(out);
    ended.err = slurp(err);
    return ended;
  }

  fs::path dir_;
};

// An address the program accepts comes first; the mode flag after it still
// decides, before any window could be asked for (there is no display here).
TEST_F(StartUp, ModeFlagAfterAnAcceptedAddressRunsTheMode) {
  const std::vector<std::string> cases[] = {
      {"https://app.orvek.example/app/ternavo?standalone=1", "--orvek-signin-state"},
      {"https://APP.ORVEK.EXAMPLE:8443/x", "second", "--orvek-signin-state"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    for (const char* sharing : {"ORVEK_SHARED_SIGNIN=0", "ORVEK_SHARED_SIGNIN=1"}) {
      SCOPED_TRACE(sharing);
      Ended ended = run(args, {sharing});
      EXPECT_TRUE(ended.exited) << "signal " << ended.signal << ": " << ended.err;
      EXPECT_EQ(ended.code, 0);
      EXPECT_EQ(ended.out, "shared sign-in: signed out\n");
      EXPECT_EQ(ended.err, "");
    }
  }
}

// The shell cannot build the application without a display: its message,
// then an abort, without the set-up hook ever running.
TEST_F(StartUp, NoDisplayStopsWithTheShellsErrorAndAborts) {
  Ended ended = run({"https://app.orvek.example/app/ternavo"}, {"ORVEK_SHARED_SIGNIN=0"});
  EXPECT_FALSE(ended.exited) << "exit code " << ended.code;
  EXPECT_EQ(ended.signal, SIGABRT);
  const std::string prefix = "error while running orvek desktop shell: ";
  ASSERT_EQ(ended.err.rfind(prefix, 0), 0u) << ended.err;
  EXPECT_GT(ended.err.size(), prefix.size() + 1) << "the shell's own text follows";
  EXPECT_TRUE(ended.err.ends_with('\n'));
  EXPECT_EQ(ended.err.find("[orvek-signin]"), std::string::npos) << ended.err;
  EXPECT_EQ(ended.out, "");
}

}  // namespace
}  // namespace orvek::app
