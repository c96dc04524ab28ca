/*
 * Checks how match_cli_mode() picks a mode from the argument list, by table and without starting
 * the program.
 */
#include "src/cli_mode.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace orvek::app {
namespace {

TEST(CliMode, FlagsMatchExactlyAnywhere) {
  struct Case {
    std::vector<std::string> args;
    CliMode expected;
  };
  // When both flags are present the sign-in state wins, whichever comes first, so the result
  // doesn't depend on argument order. An argument has to equal the flag in full: other letter
  // case, a leading space or an added "=" gives kNone.
  const Case cases[] = {
      {{"orvek-ternavo"}, CliMode::kNone},
      {{"orvek-ternavo", "--orvek-signout"}, CliMode::kSignout},
      {{"orvek-ternavo", "https://x", "--orvek-signout"}, CliMode::kSignout},
      {{"orvek-ternavo", "a", "b", "--orvek-signout"}, CliMode::kSignout},
      {{"--orvek-signout"}, CliMode::kSignout},  // the program's own path counts too
      {{"orvek-ternavo", "--orvek-signin-state"}, CliMode::kSigninState},
      {{"orvek-ternavo", "--orvek-signout", "--orvek-signin-state"}, CliMode::kSigninState},
      {{"orvek-ternavo", "--orvek-signin-state", "--orvek-signout"}, CliMode::kSigninState},
      {{"orvek-ternavo", "--ORVEK-SIGNOUT"}, CliMode::kNone},
      {{"orvek-ternavo", "--orvek-signout=1"}, CliMode::kNone},
      {{"orvek-ternavo", " --orvek-signout"}, CliMode::kNone},
      {{"orvek-ternavo", "--orvek-signin-state="}, CliMode::kNone},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    EXPECT_EQ(match_cli_mode(row.args), row.expected);
  }
}

}  // namespace
}  // namespace orvek::app
