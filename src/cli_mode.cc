#include "src/cli_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvek::app {

CliMode match_cli_mode(std::span<const std::string> args) {
  auto has = [&](std::string_view flag) { return std::ranges::find(args, flag) != args.end(); };
  if (has("--orvek-signin-state")) return CliMode::kSigninState;
  if (has("--orvek-signout")) return CliMode::kSignout;
  return CliMode::kNone;
}

void run_cli_mode(CliMode mode) {
  // The modes' bodies arrive with the sign-in commands; until then a mode
  // says so and fails, so no caller mistakes it for a success.
  const char* flag = mode == CliMode::kSigninState ? "--orvek-signin-state" : "--orvek-signout";
  std::fprintf(stderr, "%s: not available yet\n", flag);
  std::fflush(stderr);
  std::exit(2);
}

}  // namespace orvek::app
