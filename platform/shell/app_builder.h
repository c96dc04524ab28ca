// Building and starting the application.
//
//   AppBuilder builder;
//   builder.dispatcher(dispatch_command).setup(setup_hook);
//   auto code = builder.start(std::move(manifest));   // runs the event loop here
//
// Thread rule: start() runs the event loop on the calling thread and returns when it ends.
// The set-up hook runs once, on the event-loop thread, before any window exists. The
// dispatcher runs on the event-loop thread for every admitted call that no facility took.
//
// start() is provided by the backend library that the program links (orvek_shell_gtk).
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "platform/shell/app.h"
#include "platform/shell/invocation.h"
#include "platform/shell/manifest.h"

namespace orvek::platform::shell {

// Answers true when it handled the command name (it then owns the answer: it answers before
// returning or moves the invocation on); false leaves the invocation untouched.
// An error stops the application with the framework's set-up failure message.
using SetupHook = std::function<std::expected<void, std::string>(App&)>;

class AppBuilder {
 public:
  AppBuilder& dispatcher(CommandDispatcher dispatcher);
  AppBuilder& setup(SetupHook hook);

  // Builds the application and runs its event loop on this thread. Answers the exit code
  // (0 after the last window closed, or the code given to App::exit), or the error text when
  // the application could not be built.
  std::expected<int, std::string> start(Manifest manifest);

 private:
  CommandDispatcher dispatcher_;
  SetupHook setup_;
};

}  // namespace orvek::platform::shell
