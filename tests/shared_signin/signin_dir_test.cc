/*
 * Covers where the sign-in directory lies and how the marker file inside it is read and advanced.
 * The directory name is a hash of HOME, placed below a base taken from the environment. The marker
 * holds one integer as text, and whatever can't be read as such counts as 0, the same as no
 * marker.
 */
#include "shared-signin/src/signin_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/scoped_env.h"

namespace orvek::shared_signin {
namespace {

using EnvGuard = test_support::ScopedEnv;

TEST(SigninDir, HashesHomeWithTheLow32BitsOf64BitFnv1a) {
  // The 64-bit FNV-1a hash of no bytes is its starting value, cbf29ce484222325 in hex, whose low
  // half is the suffix expected here. This suffix therefore also marks an unset HOME.
  EXPECT_EQ(signin_dir_name(""), "orvek-signin-84222325");
  EXPECT_EQ(signin_dir_name("a"), "orvek-signin-8601ec8c");
  EXPECT_EQ(signin_dir_name("/home/user"), "orvek-signin-09ba673d");  // leading zero kept
}

TEST(SigninDir, ChoosesFromTheEnvironment) {
  struct Row {
    std::optional<std::string> signin_dir, runtime_dir, home;
    std::string expected;
    const char* why;
  };
  // The order of choice is ORVEK_SIGNIN_DIR, then the runtime directory, then TMPDIR. An empty
  // variable counts as unset, and only the first is used without a hashed name added.
  const Row rows[] = {
      {std::nullopt, std::nullopt, std::nullopt, "/tmp/t/orvek-signin-84222325", "nothing set"},
      {"", std::nullopt, "a", "/tmp/t/orvek-signin-8601ec8c", "empty ORVEK_SIGNIN_DIR ignored"},
      {"/x/y", "/run/u", "a", "/x/y", "ORVEK_SIGNIN_DIR used exactly"},
      {std::nullopt, "/run/u", "/home/user", "/run/u/orvek-signin-09ba673d", "runtime dir"},
      {std::nullopt, "", "a", "/tmp/t/orvek-signin-8601ec8c", "empty runtime dir falls back"},
      {std::nullopt, std::nullopt, "\xff\xfe", "/tmp/t/orvek-signin-84222325",
       "HOME not UTF-8 hashes no bytes"},
  };
  // Pins the last fallback, so that the expected paths don't depend on the machine.
  EnvGuard tmp("TMPDIR", "/tmp/t");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The guards live for one pass of the loop, so each row sets all three variables afresh.
    EnvGuard a("ORVEK_SIGNIN_DIR", row.signin_dir);
    EnvGuard b("XDG_RUNTIME_DIR", row.runtime_dir);
    EnvGuard c("HOME", row.home);
    EXPECT_EQ(signin_dir().string(), row.expected);
  }
}

TEST(SignedOutAt, ParsesOneSigned64BitInteger) {
  struct Row {
    std::string text;
    std::int64_t value;
  };
  // Some literals are split because a hex escape takes in every hex digit after it; unsplit, the
  // 12 would join the escape.
  const Row rows[] = {
      {" 42\n", 42},
      {"+7", 7},
      {"-5\n", -5},
      {"\xE2\x80\x83"
       "12\xE3\x80\x80",
       12},  // Unicode spaces around
      {"1 2", 0},
      {"1.5", 0},
      {"abc", 0},
      {"-", 0},
      {"+", 0},
      {"+-5", 0},
      {"", 0},
      {"12\n13\n", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", 0},
      {"-9223372036854775808", INT64_MIN},
      {"\xff"
       "1",
       0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(parse_signed_out_at(row.text), row.value);
  }
}

TEST(SignedOutAt, ReadsTheMarkerFileOrZero) {
  auto dir = std::filesystem::path(testing::TempDir()) / "marker-read";
  std::filesystem::remove_all(dir);
  EXPECT_EQ(read_signed_out_at(dir), 0) << "no directory";
  ASSERT_TRUE(make_private_dir(dir));
  EXPECT_EQ(read_signed_out_at(dir), 0) << "no file";
  std::ofstream(dir / "signed-out-at") << "1700000000123\n";
  EXPECT_EQ(read_signed_out_at(dir), 1700000000123);
  std::ofstream(dir / "signed-out-at", std::ios::trunc) << "";
  EXPECT_EQ(read_signed_out_at(dir), 0) << "empty file";
  // A directory can't be created while a file has its name, so the marker goes first.
  std::filesystem::remove(dir / "signed-out-at");
  std::filesystem::create_directory(dir / "signed-out-at");
  EXPECT_EQ(read_signed_out_at(dir), 0) << "a directory in its place";
  std::filesystem::remove(dir / "signed-out-at");
  std::ofstream(dir / "signed-out-at") << "77\n";
  EXPECT_EQ(read_signed_out_at(dir), 77);
  // The file still holds 77, so the 0 that follows is due to the directory's mode alone.
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  EXPECT_EQ(read_signed_out_at(dir), 0) << "a directory others may write is not trusted";
  std::filesystem::remove_all(dir);
}

// The result is the larger of the clock and the stored value plus 1: clock 1000 with 5000 stored
// gives 5001. At INT64_MAX there is no higher value, so it stays there.
TEST(SignedOutAt, NextValueAlwaysRisesAndNeverWraps) {
  EXPECT_EQ(next_signed_out_at(1000, 0), 1000);
  EXPECT_EQ(next_signed_out_at(1000, 1000), 1001) << "same millisecond";
  EXPECT_EQ(next_signed_out_at(1000, 5000), 5001) << "clock behind the stored value";
  EXPECT_EQ(next_signed_out_at(1000, -7), 1000);
  EXPECT_EQ(next_signed_out_at(1000, INT64_MAX - 1), INT64_MAX);
  EXPECT_EQ(next_signed_out_at(1000, INT64_MAX), INT64_MAX) << "saturates instead of wrapping";
}

}  // namespace
}  // namespace orvek::shared_signin
