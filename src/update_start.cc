#include "src/update_start.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/os/child_process.h"

namespace orvek::app {

using platform::codesign::InstallerKind;

StartCommand start_command(const std::filesystem::path& installer, InstallerKind kind) {
  switch (kind) {
    case InstallerKind::kExe:
    case InstallerKind::kMsi:
      // The empty argument is the window title `start` expects first.
      return {"cmd", {"/C", "start", "", installer.string(), "/S", "/UPDATE", "/R"}};
    case InstallerKind::kAppImage:
      return {installer.string(), {}};
    case InstallerKind::kDeb:
      break;
  }
  return {"xdg-open", {installer.string()}};
}

std::expected<void, std::string> start_installer(const std::filesystem::path& installer,
                                                 InstallerKind kind) {
  const std::string prefix = "Failed to start installer: ";
  if (kind == InstallerKind::kAppImage) {
    // The download was written without execute permission; only now, after
    // its signature was verified, may it become runnable.
    std::error_code error;
    std::filesystem::permissions(installer, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, error);
    if (error) return std::unexpected(prefix + error.message());
  }
  StartCommand command = start_command(installer, kind);
  // The installer shares our standard input and environment; its output goes nowhere.
  auto started = platform::os::spawn_detached(command.program, command.args,
                                              {.inherit_input = true, .inherit_output = false});
  if (!started) return std::unexpected(prefix + started.error());
  return {};
}

void exit_after_install(std::shared_ptr<platform::shell::App> app) {
  std::this_thread::sleep_for(kExitDelay);
  if (app->exit(0)) return;
  // No loop left to carry the request: end here. Like the program's own end,
  // without static destructors, which other detached threads could still
  // meet; flushing the streams is all the clean-up this shell has.
  std::fflush(nullptr);
  std::_Exit(0);
}

void start_exit_thread(std::shared_ptr<platform::shell::App> app) {
  try {
    std::thread(exit_after_install, std::move(app)).detach();
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "cannot start the exit thread: %s\n", error.what());
    std::abort();
  }
}

}  // namespace orvek::app
