// Environment settings the webview reads at start.
#pragma once

namespace orvek::app {

// Sets the process environment variable `name` to "1".
void set_env_flag(const char* name);

// WEBKIT_DISABLE_DMABUF_RENDERER and WEBKIT_DISABLE_COMPOSITING_MODE become
// "1" when unset; a set value, even an empty one, is left alone.
void prepare_webview_environment();

}  // namespace orvek::app
