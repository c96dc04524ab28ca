#include "src/env_flags.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace orvek::app {

void set_env_flag(const char* name) {
  if (::setenv(name, "1", 1) != 0) {
    std::fprintf(stderr, "failed to set environment variable `%s`: %s\n", name,
                 std::strerror(errno));
    std::abort();
  }
}

void prepare_webview_environment() {
  for (const char* name : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"}) {
    if (std::getenv(name) == nullptr) set_env_flag(name);
  }
}

}  // namespace orvek::app
