/*
 * Tests when a window counts as showing the panel itself. is_own_page_at is tried on a table of
 * labels and addresses, then is_own_page on a fake window whose address changes between two
 * checks. Label and address must both match, and the address is judged by scheme and host after
 * parsing.
 */
#include "src/own_page.h"

#include <gtest/gtest.h>

#include "tests/app/fake_shell.h"

namespace orvek::app {
namespace {

TEST(OwnPage, MainWindowOnThePanelHostOverHttps) {
  struct Case {
    const char* label;
    std::optional<std::string_view> url;
    bool expected;
    const char* why;
  };
  const Case cases[] = {
      {"main", "https://app.orvek.example/app/ternavo", true, "the panel"},
      {"main", "https://app.orvek.example:8443/other?x#y", true, "port and path not compared"},
      {"main", "HTTPS://APP.ORVEK.EXAMPLE/", true, "parsed forms compared"},
      {"main", "http://app.orvek.example/app/ternavo", false, "plain http"},
      {"main", "https://id.orvek.example/", false, "another host"},
      {"main", "https://app.orvek.example.evil/", false, "a longer host"},
      {"main", "orvek://localhost/index.html", false, "the application's own assets"},
      {"main", "about:blank", false, "no host"},
      {"main", "not a url", false, "unparsable address"},
      {"main", std::nullopt, false, "no readable address"},
      {"orvek-muldra-1", "https://app.orvek.example/app/ternavo", false, "further window"},
      {"Main", "https://app.orvek.example/app/ternavo", false, "label is exact"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(is_own_page_at(row.label, row.url), row.expected);
  }
}

TEST(OwnPage, ReadsTheWindowsCurrentAddress) {
  platform::shell::WindowSettings settings;
  settings.label = "main";
  testing::FakeWindow window(settings);
  // The address is set on the webview and not in the settings, because is_own_page has to judge
  // where the window is now, not the address it was created with.
  window.fake_webview()->url_ = "https://app.orvek.example/app/ternavo";
  EXPECT_TRUE(is_own_page(window));
  window.fake_webview()->url_ = std::nullopt;  // the webview no longer answers
  EXPECT_FALSE(is_own_page(window));
}

}  // namespace
}  // namespace orvek::app
