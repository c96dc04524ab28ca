/*
 * Checks the script text for the main window: two assignments to window globals, then
 * page_script() unchanged. The page script itself is only searched for a few markers, the domain
 * and leftover placeholders.
 */
#include "src/page_script.h"

#include <gtest/gtest.h>

#include <string>

namespace orvek::app {
namespace {

TEST(PageScript, MainWindowPrefixThenPageScript) {
  std::string script = main_window_init_script("https://app.orvek.example/app/ternavo?x=\"1\"", "");
  std::string prefix =
      "window.__OV_PANEL_URL=\"https://app.orvek.example/app/ternavo?x=\\\"1\\\"\";\n"
      "window.__OV_BOOT_LANG=\"\";\n";
  // Asserted first because substr throws when it starts past the end of the string.
  ASSERT_GE(script.size(), prefix.size());
  EXPECT_EQ(script.substr(0, prefix.size()), prefix);
  EXPECT_EQ(script.substr(prefix.size()), page_script());
}

TEST(PageScript, EmbedsBridgeAndGuardWithTheMakersDomain) {
  std::string_view script = page_script();
  EXPECT_NE(script.find("__ORVEK_DESKTOP_BRIDGE_INSTALLED__"), std::string_view::npos);
  EXPECT_NE(script.find("__OV_SCOPE_GUARD__"), std::string_view::npos);
  EXPECT_NE(script.find("\"orvek.example\""), std::string_view::npos);
  EXPECT_EQ(script.find("@ORVEK_"), std::string_view::npos) << "every setting filled in";
}

}  // namespace
}  // namespace orvek::app
