/*
 * Creates the GTK app from the shared, now constant manifest and runs it with the setup; if
 * creation fails, its error is returned.
 */
#include "platform/shell/app_builder.h"
#include "platform/shell/gtk/gtk_app.h"

namespace orvek::platform::shell {

std::expected<int, std::string> AppBuilder::start(Manifest manifest) {
  auto app = gtk::GtkShellApp::create(std::make_shared<const Manifest>(std::move(manifest)),
                                      dispatcher_);
  if (!app) return std::unexpected(app.error());
  return (*app)->run(setup_);
}

}  // namespace orvek::platform::shell
