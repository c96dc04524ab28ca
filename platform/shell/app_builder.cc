/*
 * Stores the dispatcher and the set-up hook for start(); a second call replaces the earlier value.
 */
#include "platform/shell/app_builder.h"

namespace orvek::platform::shell {

AppBuilder& AppBuilder::dispatcher(CommandDispatcher dispatcher) {
  dispatcher_ = std::move(dispatcher);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

}  // namespace orvek::platform::shell
