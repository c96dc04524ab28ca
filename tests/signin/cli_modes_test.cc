// The two command-line modes of the built program, run as child processes
// against the real Secret Service of the test session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shared-signin/src/sign_out.h"
#include "shared-signin/src/signin_dir.h"
#include "shared-signin/src/vault_entry.h"

extern char** environ;

namespace orvek::app {
namespace {

namespace fs = std::filesystem;

const std::string kRecordText =
    R"({"v":1,"user_id":"user-7","refresh_token":"refresh-token-0123456789","updated_at":5})";

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The environment of this process with `changes` applied (an empty value unsets).
std::vector<std::string> environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    // Names about to change are left out first, so the child does not get two entries for one
    // name; with {"A", ""} the entry for A is just gone.
    if (!changes.contains(name)) env.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) env.push_back(name + "=" + value);
  }
  return env;
}

// The pointers lead into the strings themselves: `texts` has to outlive the result and must not be
// changed after this. The closing null is what posix_spawn expects at the end of both lists.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// Directory and vault entry are separate state: dir_ is new for each test, while ids_ names an
// entry in the session's real Secret Service. That entry is deleted before and after the test, so
// a record left by an aborted run cannot decide a result.
class CliModes : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("cli-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    // Creates `out` but not `signin`, whose absence later tells a test that the program took no
    // lock.
    fs::create_directories(dir_ / "out");
    ASSERT_TRUE(shared_signin::delete_vault_record(ids_));
  }
  void TearDown() override {
    (void)shared_signin::delete_vault_record(ids_);
    fs::remove_all(dir_);
  }

  // Runs the program with `args`; its sign-in directory is the test's own.
  Outcome run(std::vector<std::string> args, std::map<std::string, std::string> changes = {}) {
    // emplace keeps an existing entry, so a test that passes its own ORVEK_SIGNIN_DIR wins.
    changes.emplace("ORVEK_SIGNIN_DIR", (dir_ / "signin").string());
    std::vector<std::string> env = environment(changes);
    args.insert(args.begin(), ORVEK_PROGRAM);
    // Output goes to files, not pipes: a child that writes a lot cannot block on a full pipe while
    // the parent sits in waitpid.
    const fs::path out = dir_ / "out" / "stdout", err = dir_ / "out" / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    auto argv = pointers(args);
    auto envp = pointers(env);
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    // posix_spawn returns the error instead of setting errno; exit_code then stays at -1, which no
    // ended child can yield.
    if (spawned != 0) return outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal counts as 128 plus its number, as in a shell: SIGKILL, 9, gives
    // 137.
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = slurp(out);
    outcome.err = slurp(err);
    return outcome;
  }

  std::optional<std::string> stored() {
    auto entry = shared_signin::open_vault_entry(ids_.service, ids_.account);
    auto secret = platform::vault::secret_service_store().read(entry->key);
    EXPECT_TRUE(secret) << "the test session's Secret Service answers";
    // Two levels: the outer test is a failed read, which the line above already reports, the inner
    // one an entry that does not exist. Both return nullopt.
    if (!secret || !*secret) return std::nullopt;
    return std::string((*secret)->view());
  }
  std::int64_t marker() { return shared_signin::read_signed_out_at(dir_ / "signin"); }

  shared_signin::VaultIds ids_ = shared_signin::vault_entry_ids();
  fs::path dir_;
};

TEST_F(CliModes, StateTellsWhetherAValidRecordIsStored) {
  ASSERT_FALSE(fs::exists(dir_ / "signin"));
  Outcome none = run({"--orvek-signin-state"});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.out, "shared sign-in: signed out\n");
  EXPECT_EQ(none.err, "");

  ASSERT_TRUE(shared_signin::write_vault_record(ids_, kRecordText));
  Outcome stored_one = run({"--orvek-signin-state"});
  EXPECT_EQ(stored_one.exit_code, 0);
  EXPECT_EQ(stored_one.out, "shared sign-in: signed in\n");
  EXPECT_EQ(run({"--orvek-signin-state"}, {{"ORVEK_SHARED_SIGNIN", "0"}}).out,
            "shared sign-in: signed in\n")
      << "the modes ignore the sharing switch";

  ASSERT_TRUE(shared_signin::write_vault_record(
      ids_,
      R"({"v":1,"user_id":"user 7","refresh_token":"refresh-token-0123456789","updated_at":5})"));
  EXPECT_EQ(run({"--orvek-signin-state"}).out, "shared sign-in: signed out\n")
      << "a record that breaks the rules counts as none";
  EXPECT_FALSE(fs::exists(dir_ / "signin" / "device.lock"));
  // Taking the lock creates the sign-in directory first: its absence shows no
  // lock was taken, not even one given back at once.
  EXPECT_FALSE(fs::exists(dir_ / "signin")) << "the sign-in directory was never created";
  EXPECT_EQ(marker(), 0);
}

// An entry another tool wrote by the two attributes alone is the same entry.
TEST_F(CliModes, EntryWrittenBySecretToolIsRead) {
  // The temporary stream closes at the end of this statement, so the text is on file before
  // secret-tool reads it from standard input.
  std::ofstream(dir_ / "record") << kRecordText;
  const std::string command = "secret-tool store --label=shared." + ids_.service + " service " +
                              ids_.service + " username " + ids_.account + " < " +
                              (dir_ / "record").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(run({"--orvek-signin-state"}).out, "shared sign-in: signed in\n");
  EXPECT_EQ(run({"--orvek-signout"}).out, "shared sign-in: signed out (record removed)\n");
  EXPECT_FALSE(stored());
}

TEST_F(CliModes, SignOutRemovesTheRecordAndRaisesTheMarker) {
  ASSERT_TRUE(shared_signin::write_vault_record(ids_, kRecordText));
  Outcome first = run({"--orvek-signout"});
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.out, "shared sign-in: signed out (record removed)\n");
  EXPECT_EQ(first.err, "");
  EXPECT_FALSE(stored());
  const std::int64_t raised = marker();
  EXPECT_GT(raised, 0);

  // The flag is found behind another argument and before an address, so it need not come first.
  Outcome second = run({"/some/other/name", "--orvek-signout", "https://app.orvek.example/"});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.out, "shared sign-in: signed out (no record)\n");
  EXPECT_GT(marker(), raised) << "raised even with nothing to remove";
}

TEST_F(CliModes, StateWinsOverSignOutInEitherOrder) {
  ASSERT_TRUE(shared_signin::write_vault_record(ids_, kRecordText));
  for (auto args : {std::vector<std::string>{"--orvek-signout", "--orvek-signin-state"},
                    std::vector<std::string>{"--orvek-signin-state", "--orvek-signout"}}) {
    Outcome both = run(args);
    EXPECT_EQ(both.exit_code, 0);
    EXPECT_EQ(both.out, "shared sign-in: signed in\n");
  }
  // "signed in" could also be printed ahead of a sign-out; the untouched record and marker show
  // that none ran.
  EXPECT_EQ(stored(), kRecordText);
  EXPECT_EQ(marker(), 0);
}

TEST_F(CliModes, SignOutWhileAnotherShellHoldsTheLockIsBusy) {
  ASSERT_TRUE(shared_signin::write_vault_record(ids_, kRecordText));
  int to_holder[2], from_holder[2];
  // Close-on-exec matters for to_holder[1]: a copy inherited by a child would keep the pipe open,
  // and the close() that lets the holder go would not reach it as end of input. The ends passed on
  // with dup2 lose the flag and stay open in the holder.
  ASSERT_EQ(pipe2(to_holder, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(from_holder, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_holder[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_holder[1], 1);
  std::vector<std::string> args = {LOCK_HOLDER, (dir_ / "signin").string()};
  auto argv = pointers(args);
  pid_t holder = 0;
  ASSERT_EQ(posix_spawn(&holder, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(to_holder[0]);
  // Without the parent's copy of the write end, read() returns 0 if the holder dies early instead
  // of waiting for good.
  close(from_holder[1]);
  char said[5] = {};
  // Waits for the holder's word, so the lock is taken before sign-out starts.
  ASSERT_EQ(read(from_holder[0], said, 4), 4);
  ASSERT_STREQ(said, "held");

  Outcome busy = run({"--orvek-signout"});
  close(to_holder[1]);  // lets the holder go
  int status = 0;
  waitpid(holder, &status, 0);
  close(from_holder[0]);

  EXPECT_EQ(busy.exit_code, 2);
  EXPECT_EQ(busy.out, "");
  EXPECT_EQ(busy.err, "shared sign-in: sign-out failed (busy)\n");
  EXPECT_EQ(stored(), kRecordText);
  EXPECT_EQ(marker(), 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the holder still held its own lock";
}

TEST_F(CliModes, UnreachableSecretServiceIsNoVaultAndSignedOut) {
  ASSERT_TRUE(shared_signin::write_vault_record(ids_, kRecordText));
  // No socket lies at this path in the fresh directory, so the child cannot reach a bus; the test
  // process keeps its own and can still read the record afterwards.
  const std::map<std::string, std::string> no_bus = {
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir_ / "no-bus").string()}};
  Outcome out = run({"--orvek-signout"}, no_bus);
  EXPECT_EQ(out.exit_code, 2);
  EXPECT_EQ(out.err, "shared sign-in: sign-out failed (no-vault)\n");
  // The marker stays down when the vault cannot be reached, so a failed sign-out is not announced
  // as done.
  EXPECT_EQ(marker(), 0);
  // The same outage is no error for the state query: exit code 0 and "signed out".
  Outcome state = run({"--orvek-signin-state"}, no_bus);
  EXPECT_EQ(state.exit_code, 0);
  EXPECT_EQ(state.out, "shared sign-in: signed out\n");
  EXPECT_EQ(stored(), kRecordText);
}

}  // namespace
}  // namespace orvek::app
