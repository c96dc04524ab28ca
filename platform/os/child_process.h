// Child processes started straight from an argument list (no shell), the
// program found through PATH. Every child gets an empty standard input (unless
// a detached child is told to share it) and none of this process's other open
// files.
//
// Blocking: run_capture and run_quiet wait for the child; do not call them on
// a thread that must stay responsive unless the caller accepts the wait.
#pragma once

#include <expected>
#include <span>
#include <string>

namespace orvek::platform::os {

struct CapturedRun {
  // The exit code, or -1 when the child ended without one (killed by a signal).
  int exit_code = -1;
  std::string standard_output;
  std::string standard_error;
};

// Runs `program` with `args`, captures both output streams and waits for it.
// An error text when it cannot be started or its output cannot be read.
std::expected<CapturedRun, std::string> run_capture(const std::string& program,
                                                    std::span<const std::string> args);

// Runs `program` with both output streams sent to the null device and waits
// for it; answers its exit code (-1 when it ended without one).
std::expected<int, std::string> run_quiet(const std::string& program,
                                          std::span<const std::string> args);

// Which of this process's standard streams a detached child shares; the others
// are the null device (output) or empty (input).
struct ChildStdio {
  bool inherit_input = false;
  bool inherit_output = false;  // standard output and standard error
};

// Starts `program` and does not wait. The child is reaped by the system, never
// left as a zombie.
std::expected<void, std::string> spawn_detached(const std::string& program,
                                                std::span<const std::string> args,
                                                ChildStdio stdio = {});

}  // namespace orvek::platform::os
