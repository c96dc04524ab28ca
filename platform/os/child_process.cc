/*
 * Starts programs through GLib's spawn functions and turns their results into std::expected. The
 * three entry points build a borrowed argv and hand GLib's error to an owner before they look at
 * the result. The error side means that the spawn call itself failed; a child that ran and exited
 * with a nonzero code is a normal result. The two waiting calls also decode the wait status into
 * an exit code.
 */
#include "platform/os/child_process.h"

#include <glib.h>
#include <sys/wait.h>

#include <memory>
#include <vector>

namespace orvek::platform::os {
namespace {

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

// argv for GLib: pointers into the caller's strings, ended by a null.
std::vector<char*> make_argv(const std::string& program, std::span<const std::string> args) {
  // The strings are not copied, so program and args must outlive the vector; the callers use it
  // only within their own call. For two arguments it holds four pointers: program, both arguments
  // and the null. The const_cast only fits GLib's char** parameter.
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// WEXITSTATUS has meaning only after a normal exit: exit(3) gives 3, while death by SIGKILL gives
// -1.
int exit_code_of(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

std::string error_text(GError* error, const std::string& program) {
  if (error != nullptr && error->message != nullptr) return error->message;
  return "cannot start " + program;
}

}  // namespace

std::expected<CapturedRun, std::string> run_capture(const std::string& program,
                                                    std::span<const std::string> args) {
  std::vector<char*> argv = make_argv(program, args);
  char* out = nullptr;
  char* err = nullptr;
  int wait_status = 0;
  GError* raw_error = nullptr;
  gboolean ok = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                             &out, &err, &wait_status, &raw_error);
  // Ownership is taken before the result check, so the early return frees the error and any output
  // too.
  GErrorPtr error(raw_error);
  GCharPtr out_owner(out);
  GCharPtr err_owner(err);
  if (!ok) return std::unexpected(error_text(error.get(), program));
  CapturedRun run;
  run.exit_code = exit_code_of(wait_status);
  if (out != nullptr) run.standard_output = out;
  if (err != nullptr) run.standard_error = err;
  return run;
}

std::expected<int, std::string> run_quiet(const std::string& program,
                                          std::span<const std::string> args) {
  std::vector<char*> argv = make_argv(program, args);
  int wait_status = 0;
  GError* raw_error = nullptr;
  auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                        G_SPAWN_STDERR_TO_DEV_NULL);
  // The null output pointers go with the two null-device flags: there is no pipe to read, and the
  // call just waits for the exit.
  gboolean ok = g_spawn_sync(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, nullptr,
                             nullptr, &wait_status, &raw_error);
  GErrorPtr error(raw_error);
  if (!ok) return std::unexpected(error_text(error.get(), program));
  return exit_code_of(wait_status);
}

std::expected<void, std::string> spawn_detached(const std::string& program,
                                                std::span<const std::string> args,
                                                ChildStdio stdio) {
  std::vector<char*> argv = make_argv(program, args);
  GError* raw_error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the child through an
  // intermediate process, so nothing here has to wait for it.
  int flags = G_SPAWN_SEARCH_PATH;
  // Without this flag GLib connects the child's standard input to the null device.
  if (stdio.inherit_input) flags |= G_SPAWN_CHILD_INHERITS_STDIN;
  if (!stdio.inherit_output) flags |= G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL;
  gboolean ok = g_spawn_async(nullptr, argv.data(), nullptr, static_cast<GSpawnFlags>(flags),
                              nullptr, nullptr, nullptr, &raw_error);
  GErrorPtr error(raw_error);
  // A failed exec, such as a program not found in PATH, is reported here too, because GLib passes
  // it back from the child.
  if (!ok) return std::unexpected(error_text(error.get(), program));
  return {};
}

}  // namespace orvek::platform::os
