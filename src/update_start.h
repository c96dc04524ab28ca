// Starting a verified installer in the way its kind requires, and ending the
// program afterwards so the installer can replace it.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/codesign/installer_kind.h"
#include "platform/shell/app.h"

namespace orvek::app {

inline constexpr std::chrono::milliseconds kExitDelay{900};

struct StartCommand {
  std::string program;
  std::vector<std::string> args;
};

// The process that starts `installer` of `kind`: Windows installers through
// `cmd /C start`, an AppImage itself, a Debian package through `xdg-open`.
StartCommand start_command(const std::filesystem::path& installer,
                           platform::codesign::InstallerKind kind);

// Starts `installer` without waiting for it (an AppImage is made executable
// for its owner first). The error is "Failed to start installer: " and the
// system's text.
std::expected<void, std::string> start_installer(const std::filesystem::path& installer,
                                                 platform::codesign::InstallerKind kind);

// The exit thread's body: after kExitDelay asks the event loop to end the
// application with code 0; when the loop is gone, ends the process itself.
void exit_after_install(std::shared_ptr<platform::shell::App> app);

// Runs exit_after_install on a detached thread; a thread that cannot start
// stops the process with a message.
void start_exit_thread(std::shared_ptr<platform::shell::App> app);

}  // namespace orvek::app
