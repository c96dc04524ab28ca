// The two command-line sign-in modes, which run without any window.
#pragma once

#include <span>
#include <string>

namespace orvek::app {

enum class CliMode { kNone, kSigninState, kSignout };

// Looks at every argument, the program's path included; a flag matches only
// when an argument equals it exactly. The state mode wins over sign-out.
CliMode match_cli_mode(std::span<const std::string> args);

// Runs `mode` (not kNone) and ends the process with its exit code.
[[noreturn]] void run_cli_mode(CliMode mode);

}  // namespace orvek::app
