/*
 * Checks how a session address is put together from a ticket and a path to go to next. Paths are
 * first reduced to the own origin by sanitize_next(), then escaped by percent_encode(), and
 * session_url() joins the pieces behind the configured web host.
 */
#include "shared-signin/src/url/session_url.h"

#include <gtest/gtest.h>

#include "build_settings.h"

namespace orvek::shared_signin::url {
namespace {

TEST(SanitizeNext, KeepsOnlyAPathOnTheOwnOrigin) {
  struct Row {
    const char* input;
    const char* expected;
  };
  const Row rows[] = {
      {"https://host.example/x/y?z=1#f", "/x/y?z=1#f"},
      {"https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13",
       "/app/ternavo?standalone=1&sv=1.0.0.13"},
      {"", "/"},
      {"   ", "/"},
      {"?tab=2", "/?tab=2"},
      {"#top", "/#top"},
      {"//elsewhere/page", "/elsewhere/page"},
      {"///a", "/a"},
      {"app/page", "/page"},
      {"/a?back=https://b/c", "/c"},
      {"https:///x", "/x"},
      {"javascript:void(0)", "/"},
      {"  /a/b \n", "/a/b"},
      {"/a b/c", "/a b/c"},
      {"\xE3\x80\x80/a\xC2\xA0", "/a"},  // Unicode white space at the ends
      {"https://h\\x/y", "/y"},
      {"/", "/"},
      {"//", "/"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(sanitize_next(row.input), row.expected);
  }
}

TEST(PercentEncode, EncodesEveryByteButTheUnreservedOnes) {
  struct Row {
    const char* input;
    const char* expected;
  };
  // Escaping works on bytes, so the two-byte letter becomes two escapes, with capital hex digits.
  const Row rows[] = {
      {"/app/ternavo?standalone=1", "%2Fapp%2Fternavo%3Fstandalone%3D1"},
      {" ", "%20"},
      {"\xC3\xA9", "%C3%A9"},
      {"~", "~"},
      {"+", "%2B"},
      {"", ""},
      {"Az09-._~", "Az09-._~"},
      {"\x01\x7f", "%01%7F"},
      {"#&=%", "%23%26%3D%25"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(percent_encode(row.input), row.expected);
  }
}

TEST(SessionUrl, JoinsBaseTicketAndEncodedPath) {
  // The host comes from the build settings, so the test holds for any configured host.
  const std::string base = "https://" + std::string(build::kWebHost);
  EXPECT_EQ(session_url("abc123XYZ", "/"), base + "/api/sso/session?ticket=abc123XYZ&next=%2F");
  EXPECT_EQ(
      session_url("a b", "/app/ternavo?standalone=1&sv=1.0.0.13"),
      base +
          "/api/sso/session?ticket=a%20b&next=%2Fapp%2Fternavo%3Fstandalone%3D1%26sv%3D1.0.0.13");
}

}  // namespace
}  // namespace orvek::shared_signin::url
