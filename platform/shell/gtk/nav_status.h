// Maps WebKit's load failures to the web error numbers of NavigationCompleted.
#pragma once

#include <gio/gio.h>

namespace orvek::platform::shell::gtk {

int web_error_status(const GError* error);
int tls_error_status(GTlsCertificateFlags errors);

}  // namespace orvek::platform::shell::gtk
