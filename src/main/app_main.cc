#include "src/main/app_main.h"

#include <string>
#include <vector>

#include "manifest/assets.h"
#include "platform/runtime/fatal.h"
#include "platform/shell/app_builder.h"
#include "src/cli_mode.h"
#include "src/env_flags.h"
#include "src/main/dispatch_command.h"
#include "src/main/manifest_thread.h"
#include "src/main/setup_hook.h"
#include "src/panel_address.h"
#include "src/window_title.h"

namespace orvek::app {

int app_main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);

  if (CliMode mode = match_cli_mode(args); mode != CliMode::kNone) run_cli_mode(mode);

  prepare_webview_environment();
  std::string panel_address = choose_panel_address(args);
  std::string title = window_title();

  platform::shell::AppBuilder builder;
  builder.dispatcher(dispatch_command).setup([title, panel_address](platform::shell::App& app) {
    return setup_hook(app, title, panel_address);
  });

  platform::shell::Manifest manifest =
      build_manifest_on_large_stack(manifest::embedded_assets());

  auto exit_code = builder.start(std::move(manifest));
  if (!exit_code)
    platform::runtime::fatal("error while running orvek desktop shell: " + exit_code.error());
  return *exit_code;
}

}  // namespace orvek::app
