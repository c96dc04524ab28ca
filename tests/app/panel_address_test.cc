/*
 * Covers how the panel's address is picked from the command line. accepts_panel_address judges one
 * text by its parsed scheme and host; choose_panel_address takes the first argument after the
 * program name if it is acceptable and otherwise falls back to panel_address_default().
 */
#include "src/panel_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvek::app {
namespace {

TEST(PanelAddress, BuiltInAddress) {
  EXPECT_EQ(panel_address_default(),
            "https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13");
}

TEST(PanelAddress, AcceptsHttpsOnThePanelHostOnly) {
  struct Case {
    std::string argument;
    bool accepted;
    const char* why;
  };
  // The accepted rows vary port, path, query, user information and spelling, none of which may
  // decide, while still parsing to https and the panel host.
  const Case cases[] = {
      {"https://app.orvek.example/app/other?q=1", true, "other path and query"},
      {"https://app.orvek.example:8443/app/ternavo", true, "explicit port is not compared"},
      {"HTTPS://APP.ORVEK.EXAMPLE/App/Ternavo", true, "scheme and host are normalised"},
      {"https://user:pw@app.orvek.example/#frag", true, "user information and fragment"},
      {"https://app.orvek.example", true, "no path"},
      {"https://app.%6Frvek.example/", true, "percent-encoded host decodes to the panel host"},
      {"http://app.orvek.example/app/ternavo", false, "plain http"},
      {"https://id.orvek.example/app/ternavo", false, "another host of the maker"},
      {"https://app.orvek.example.evil/", false, "longer host"},
      {"https://evil.example/?https://app.orvek.example", false, "host in the query"},
      {"/app/ternavo", false, "relative path"},
      {"not an address", false, "no address"},
      {"", false, "empty"},
      {"--orvek-signout=1", false, "a flag look-alike is no address"},
      {"wss://app.orvek.example/", false, "another scheme"},
      {"https://app.orvek.example\xff/", false, "not UTF-8"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(accepts_panel_address(row.argument), row.accepted);
  }
}

TEST(PanelAddress, FirstArgumentKeptExactlyAsGiven) {
  using Args = std::vector<std::string>;
  // The mixed case and the default port 443 would be lost if the address were parsed and written
  // out again, so equality below shows that the text itself is returned.
  const std::string given = "HTTPS://App.Orvek.Example:443/app/ternavo?a=%41";
  EXPECT_EQ(choose_panel_address(Args{"prog", given}), given);
  EXPECT_EQ(choose_panel_address(Args{"prog", given, "extra"}), given);
  EXPECT_EQ(choose_panel_address(Args{"prog"}), panel_address_default());
  EXPECT_EQ(choose_panel_address(Args{"prog", "x", given}), panel_address_default())
      << "only the first argument counts";
  // A refused argument is not an error: the built-in address is used instead.
  EXPECT_EQ(choose_panel_address(Args{"prog", "http://app.orvek.example/"}),
            panel_address_default());
}

}  // namespace
}  // namespace orvek::app
