#include "src/cli_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shared-signin/src/sign_out.h"
#include "shared-signin/src/signin_context.h"
#include "shared-signin/src/vault_entry.h"

namespace orvek::app {
namespace {

// A stream nobody connected swallows the line; the exit code still tells.
void write_line(std::FILE* stream, const std::string& line) {
  std::fputs((line + "\n").c_str(), stream);
  std::fflush(stream);
}

int run_state_mode() {
  shared_signin::SigninContext context = shared_signin::make_signin_context();
  auto loaded = shared_signin::load_shared_record(context.vault, *context.store);
  // A store that cannot be read counts as signed out.
  const bool signed_in = loaded.has_value() && loaded->has_value();
  write_line(stdout, std::string("shared sign-in: ") + (signed_in ? "signed in" : "signed out"));
  return 0;
}

int run_signout_mode() {
  shared_signin::SigninContext context = shared_signin::make_signin_context();
  auto signed_out = shared_signin::sign_out_everywhere(context);
  if (!signed_out) {
    const char* word =
        signed_out.error() == shared_signin::SignOutError::busy ? "busy" : "no-vault";
    write_line(stderr, std::string("shared sign-in: sign-out failed (") + word + ")");
    return 2;
  }
  write_line(stdout, std::string("shared sign-in: signed out (") +
                         (*signed_out ? "record removed" : "no record") + ")");
  return 0;
}

}  // namespace

CliMode match_cli_mode(std::span<const std::string> args) {
  auto has = [&](std::string_view flag) { return std::ranges::find(args, flag) != args.end(); };
  if (has("--orvek-signin-state")) return CliMode::kSigninState;
  if (has("--orvek-signout")) return CliMode::kSignout;
  return CliMode::kNone;
}

void run_cli_mode(CliMode mode) {
  int code = mode == CliMode::kSigninState ? run_state_mode() : run_signout_mode();
  // The HTTP client may keep a thread of its own; end without tearing down globals under it.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace orvek::app
