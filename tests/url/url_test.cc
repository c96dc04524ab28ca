#include "platform/url/url.h"

#include <gtest/gtest.h>

#include <string>

namespace orvek::platform::url {
namespace {

struct HrefCase {
  std::string_view input;
  std::string_view base;  // empty: none
  std::string_view href;
  std::string_view why;
};

Url parse_or_die(std::string_view input, std::string_view base = {}) {
  std::optional<Url> b;
  if (!base.empty()) b = Url::parse(base).value();
  auto url = Url::parse(input, b ? &*b : nullptr);
  EXPECT_TRUE(url.has_value()) << input;
  return url.value_or(Url::parse("invalid:").value());
}

// The basic parser's paths through its states, each row a rule that has
// broken in URL parsers before.
TEST(UrlParse, NormalisesAsTheStandardSays) {
  const HrefCase rows[] = {
      {" \t http://EXAMPLE.com:80/a/./b/../c?q#f \n", "", "http://example.com/a/c?q#f",
       "trim, lower-case host, default port, dot segments"},
      {"http://ex\tam\nple.com/p\ra", "", "http://example.com/pa", "tab and newline removed"},
      {"http:\\\\example.com\\a\\b", "", "http://example.com/a/b", "backslashes in special URLs"},
      {"sc:\\\\example.com\\a", "", "sc:\\\\example.com\\a", "no backslash rule for others"},
      {"http://a/ b?c d#e f", "", "http://a/%20b?c%20d#e%20f", "path, query, fragment sets"},
      {"https://x/?'", "", "https://x/?%27", "special-query set"},
      {"sc://x/?'", "", "sc://x/?'", "query set"},
      {"http://a/%2e%2E/b/%2e", "", "http://a/b/", "percent-encoded dot segments"},
      {"http://u:p@a@b/", "", "http://u:p%40a@b/", "second @ in user information"},
      {"http://:@host/", "", "http://host/", "empty credentials are dropped"},
      {"file:///C|/a/../../x", "", "file:///C:/x", "drive letter survives .."},
      {"file://localhost/etc", "", "file:///etc", "localhost host of a file URL"},
      {"C|/x", "file://host/dir/file", "file://host/C:/x", "drive letter against a file base"},
      {"mailto:A b", "", "mailto:A b", "opaque path"},
      {"non-special:/.//p", "", "non-special:/.//p", "path that would read as authority"},
      {"../x?y", "http://h/a/b/c", "http://h/a/x?y", "relative with dot segments"},
      {"//other/p", "https://h/a", "https://other/p", "scheme-relative"},
      {"#frag", "sc:opaque", "sc:opaque#frag", "fragment against an opaque path"},
      {"http://[0:0:0:0:0:ffff:1.2.3.4]:8080/", "", "http://[::ffff:102:304]:8080/",
       "IPv6 with embedded IPv4, compressed"},
      {"http://[1:0:0:2:0:0:0:3]/", "", "http://[1:0:0:2::3]/", "longest zero run compressed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.input) + " (" + std::string(row.why) + ")");
    EXPECT_EQ(parse_or_die(row.input, row.base).href(), row.href);
  }
}

// Every component getter, in one URL that fills them all.
TEST(UrlParse, ComponentGetters) {
  Url url = parse_or_die("HTTPS://us%65r:pa ss@EXAMPLE.org:8443/p/a?x=1#h");
  EXPECT_EQ(url.protocol(), "https:");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.username(), "us%65r");
  EXPECT_EQ(url.password(), "pa%20ss");
  EXPECT_EQ(url.host(), "example.org:8443");
  EXPECT_EQ(url.hostname(), "example.org");
  EXPECT_EQ(url.port(), "8443");
  EXPECT_EQ(url.pathname(), "/p/a");
  EXPECT_EQ(url.search(), "?x=1");
  EXPECT_EQ(url.hash(), "#h");

  Url empty = parse_or_die("https://example.org?#");
  EXPECT_EQ(empty.search(), "");
  EXPECT_EQ(empty.hash(), "");
  EXPECT_EQ(empty.href(), "https://example.org/?#");
}

// Inputs that are not URLs.
TEST(UrlParse, Failures) {
  const std::string_view rows[] = {
      "no scheme", "http://", "http://a:b@/", "http://a:65536/", "http://a:8x/", "http://a b/",
      "http://a%00b/", "http://a%2Fb/", "http://[::1/", "http://[1::2::3]/", "http://1.2.3.256/",
      "http://0x100000000/", "http://1.2.3.4.5/", "http://a.0x1/", "http://xn--a.com/",
      "http://x\u200dy.com/", "sc://a<b/", "https://%C2%AD/", "http://^/",
  };
  for (std::string_view input : rows) {
    SCOPED_TRACE(input);
    EXPECT_FALSE(Url::parse(input).has_value());
  }
  auto base = Url::parse("mailto:x").value();
  EXPECT_EQ(Url::parse("relative", &base).error(), ParseError::kInvalidBase);
}

// The host comparisons the program's own-page and address checks rest on:
// the serialised host of each spelling.
TEST(UrlHost, SpellingsOfTheSameHost) {
  struct Row {
    std::string_view input;
    std::string_view host;  // hostname()
  };
  const Row rows[] = {
      {"https://APP.ORVEK.EXAMPLE/x", "app.orvek.example"},
      {"https://app.orvek.example:8443/x", "app.orvek.example"},
      {"https://app.orvek.example:443/x", "app.orvek.example"},
      {"https://user:pw@app.orvek.example/", "app.orvek.example"},
      {"https:\\\\app.orvek.example\\x", "app.orvek.example"},
      {"https://app.orvek.example\\@evil.example/", "app.orvek.example"},
      {"https://app.orvek.example@evil.example/", "evil.example"},
      {"https://app.orvek.example:443@evil.example/", "evil.example"},
      {"https://app.\torvek.exa\nmple/", "app.orvek.example"},
      {"https://app%2Eorvek%2Eexample/", "app.orvek.example"},
      {"https://app.orvek.example%2eevil.example/", "app.orvek.example.evil.example"},
      {"https://app.orvek.example./", "app.orvek.example."},
      {"https://ａｐｐ．ｏｒｖｅｋ．ｅｘａｍｐｌｅ/", "app.orvek.example"},
      {"https://app\u00ad.orvek.example/", "app.orvek.example"},
      {"https://0x7f.1/", "127.0.0.1"},
      {"https://0177.0.0.1/", "127.0.0.1"},
      {"https://2130706433/", "127.0.0.1"},
      {"https://127.1./", "127.0.0.1"},
      {"https://[::FFFF:127.0.0.1]/", "[::ffff:7f00:1]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(parse_or_die(row.input).hostname(), row.host);
  }
}

// Domain to ASCII: UTS #46, non-transitional, no STD3 rules, no hyphen or
// DNS length checks.
TEST(UrlHost, Idna) {
  struct Row {
    std::string_view input;
    std::string_view host;  // empty: failure
  };
  const Row rows[] = {
      {"EXAMPLE.com", "example.com"},
      {"xn--zca.com", "xn--zca.com"},
      {"ß.com", "xn--zca.com"},  // non-transitional: ß stays ß
      {"faß.ExAmPlE", "xn--fa-hia.example"},
      {"a\u3002b\uff0ec\uff61d", "a.b.c.d"},
      {"exa\u00admple.com", "example.com"},
      {"☃.net", "xn--n3h.net"},
      {"ab--c.com", "ab--c.com"},
      {"-x-.com", "-x-.com"},
      {"xn--a.com", ""},
      {"xn--.com", ""},
      {"x\u200dy.com", ""},
      {"\u00ad", ""},
      {"a%00b", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    auto url = Url::parse("https://" + std::string(row.input) + "/");
    if (row.host.empty()) {
      EXPECT_FALSE(url.has_value());
    } else {
      ASSERT_TRUE(url.has_value());
      EXPECT_EQ(url->hostname(), row.host);
    }
  }
  // A long label is no failure without the DNS length check.
  std::string long_label(70, 'a');
  auto url = Url::parse("https://" + long_label + "\u00e9.com/");
  ASSERT_TRUE(url.has_value());
  EXPECT_TRUE(url->hostname().starts_with("xn--" + long_label));
}

TEST(UrlOrigin, TupleBlobAndOpaque) {
  struct Row {
    std::string_view input;
    std::string_view origin;
  };
  const Row rows[] = {
      {"https://Example.org:443/x", "https://example.org"},
      {"https://example.org:8443/x", "https://example.org:8443"},
      {"ws://h:81/", "ws://h:81"},
      {"ftp://h/", "ftp://h"},
      {"blob:https://h:1/uuid", "https://h:1"},
      {"blob:ftp://h/x", "null"},
      {"blob:not a url", "null"},
      {"file:///etc", "null"},
      {"sc://h/", "null"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(parse_or_die(row.input).origin().serialize(), row.origin);
  }
  EXPECT_EQ(parse_or_die("https://h/a").origin(), parse_or_die("https://H:443/b").origin());
  EXPECT_FALSE(parse_or_die("https://h/").origin() == parse_or_die("http://h/").origin());
  Origin opaque = parse_or_die("sc://h/").origin();
  EXPECT_FALSE(opaque == parse_or_die("sc://h/").origin());
}

}  // namespace
}  // namespace orvek::platform::url
