// The program's own page for a main window whose navigation failed: Persian
// and English, the error code, a retry button and a retry every 10 seconds.
#pragma once

#include <string>
#include <string_view>

#include "platform/shell/webview.h"

namespace orvek::app {

// "کدِ خطا · error " followed by the web error status.
std::string offline_code_text(int status);

// `text` with "&", "<", ">" and the double quote written as entities, in that
// order; single quotes stay.
std::string html_escaped(std::string_view text);

// `address` as a page-script string literal whose value is exactly `address`
// and in which nothing can end the string or the script element early.
std::string script_string(std::string_view address);

// The offline page for a navigation that failed with `status`: the title
// (escaped) as document title and heading, the code text (escaped), and a
// script that replaces the page with `address` on the button and every
// 10 seconds.
std::string offline_page_html(std::string_view title, int status, std::string_view address);

// Whether a finished navigation gets the offline page: a failure that no
// other navigation cancelled.
bool shows_offline_page(const platform::shell::NavigationCompleted& completed);

// Installs the offline page on the main webview, run by the event loop with
// its native webview: the engine's own error page off, and every failed
// navigation answered with a fresh offline page that retries `panel_address`.
void install_offline_page(platform::shell::NativeWebview& webview, std::string title,
                          std::string panel_address);

}  // namespace orvek::app
