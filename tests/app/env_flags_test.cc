/*
 * Checks that prepare_webview_environment gives two WebKit variables the value "1" only where they
 * are absent, calling it twice with the roles of the variables swapped. Both variables stay
 * changed in the process afterwards, since nothing restores them.
 */
#include "src/env_flags.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace orvek::app {
namespace {

TEST(WebviewEnvironment, SetsOnlyUnsetVariables) {
  ::unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "", 1);
  prepare_webview_environment();
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "") << "an empty value is a value";

  ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "0", 1);
  ::unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  prepare_webview_environment();
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "0");
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "1");
}

}  // namespace
}  // namespace orvek::app
