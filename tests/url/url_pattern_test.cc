#include "platform/url/url_pattern.h"

#include <gtest/gtest.h>

#include "build_settings.h"

namespace orvek::platform::url {
namespace {

UrlPattern compile_or_die(std::string_view text) {
  auto compiled = UrlPattern::compile(text);
  EXPECT_TRUE(compiled.has_value()) << text << ": "
                                    << (compiled ? "" : compiled.error().message);
  return std::move(compiled).value();
}

std::string app_pattern() { return "https://" + std::string(build::kWebHost); }
std::string second_pattern() { return "https://" + std::string(build::kSecondHost); }
std::string maker_pattern() { return "https://*." + std::string(build::kMakerDomain); }

// The components of the three capability patterns.
TEST(UrlPatternCapability, Components) {
  for (const std::string& text : {app_pattern(), second_pattern(), maker_pattern()}) {
    SCOPED_TRACE(text);
    UrlPattern p = compile_or_die(text);
    EXPECT_EQ(p.pattern(Component::kProtocol), "https");
    EXPECT_EQ(p.pattern(Component::kUsername), "*");
    EXPECT_EQ(p.pattern(Component::kPassword), "*");
    EXPECT_EQ(p.pattern(Component::kHostname), text.substr(8));
    EXPECT_EQ(p.pattern(Component::kPort), "");
    EXPECT_EQ(p.pattern(Component::kPathname), "*");
    EXPECT_EQ(p.pattern(Component::kSearch), "*");
    EXPECT_EQ(p.pattern(Component::kHash), "*");
  }
}

// Which page addresses each pattern admits.
TEST(UrlPatternCapability, AdmitsAndRefuses) {
  const std::string host(build::kWebHost);
  const std::string second(build::kSecondHost);
  const std::string domain(build::kMakerDomain);
  struct Row {
    std::string address;
    bool app, second, maker;
  };
  const Row rows[] = {
      {"https://" + host + "/app/ternavo?standalone=1&sv=1.0.0.13", true, false, true},
      {"https://" + host + ":443/x", true, false, true},
      {"https://" + host + ":8443/x", false, false, false},
      {"http://" + host + "/", false, false, false},
      {"https://user:pw@" + host + "/p?q#f", true, false, true},
      {"HTTPS://" + std::string("APP.") + domain + "/", true, false, true},
      {"https://" + second + "/sign-in", false, true, true},
      {"https://a.b." + domain + "/", false, false, true},
      {"https://" + domain + "/", false, false, false},
      {"https://evil" + domain + "/", false, false, false},
      {"https://" + host + ".evil.example/", false, false, false},
      {"https://evil.example/", false, false, false},
      {"wss://" + host + "/", false, false, false},
  };
  UrlPattern app = compile_or_die(app_pattern());
  UrlPattern id = compile_or_die(second_pattern());
  UrlPattern maker = compile_or_die(maker_pattern());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(app.test(row.address), row.app);
    EXPECT_EQ(id.test(row.address), row.second);
    EXPECT_EQ(maker.test(row.address), row.maker);
  }
}

// Pattern syntax: named groups, regexp groups, wildcards, modifiers, braces.
TEST(UrlPattern, MatchesAndGroups) {
  UrlPattern p = compile_or_die("https://example.com/books/:id(\\d+)/*");
  auto m = p.exec("https://example.com/books/123/x/y");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ((*m)[Component::kPathname].groups.at("id"), "123");
  EXPECT_EQ((*m)[Component::kPathname].groups.at("0"), "x/y");
  EXPECT_FALSE(p.test("https://example.com/books/abc/x"));
  EXPECT_TRUE(p.has_regexp_groups());

  struct Row {
    std::string_view pattern;
    std::string_view url;
    bool matches;
  };
  const Row rows[] = {
      {"https://example.com/:a/:b?", "https://example.com/x", true},
      {"https://example.com/:a/:b?", "https://example.com/x/y", true},
      {"https://example.com/:a/:b?", "https://example.com/x/y/z", false},
      {"https://example.com/:a+", "https://example.com/x/y/z", true},
      {"https://example.com/:a*", "https://example.com", false},  // "/" is no empty path
      {"https://{www.}?example.com/", "https://www.example.com/", true},
      {"https://{www.}?example.com/", "https://example.com/", true},
      {"https://*.example.com", "https://example.com", false},
      {"https://example.com/Foo", "https://example.com/foo", false},  // case-sensitive
      {"https://example.com/a\\:b", "https://example.com/a:b", true},
      {"https://example.com/(a|b)c", "https://example.com/bc", true},
      {"https://example.com/caf\u00e9", "https://example.com/caf%C3%A9", true},
      {"https://example.com:8080", "https://example.com:8080/", true},
      {"https://example.com:443", "https://example.com/", true},
      {"http{s}?://example.com", "http://example.com/", true},
      {"data\\:foo*", "data:foo,bar", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " ~ " + std::string(row.url));
    EXPECT_EQ(compile_or_die(row.pattern).test(row.url), row.matches);
  }
}

// The pattern strings the getters give back, normalised by the generator.
TEST(UrlPattern, PatternStrings) {
  struct Row {
    std::string_view pattern;
    Component component;
    std::string_view expected;
  };
  const Row rows[] = {
      {"https://example.com/foo/:bar([^\\/]+?)", Component::kPathname, "/foo/:bar"},
      {"https://example.com/{foo}", Component::kPathname, "/foo"},
      {"https://example.com/(.*)", Component::kPathname, "/*"},
      {"https://EXAMPLE.com/", Component::kHostname, "example.com"},
      {"HTTPS://example.com/", Component::kProtocol, "https"},
      {"https://example.com/a b", Component::kPathname, "/a%20b"},
      {"https://example.com/?a=b c", Component::kSearch, "a=b%20c"},
      {"https://example.com/x#y z", Component::kHash, "y%20z"},
      {"https://u\\:p@example.com", Component::kUsername, "u"},
      {"https://u\\:p@example.com", Component::kPassword, "p"},
      {"https://[\\:\\:AB]:8080", Component::kHostname, "[\\:\\:ab]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(compile_or_die(row.pattern).pattern(row.component), row.expected);
  }
}

// Regular expressions inside the accepted subset compile and match as the
// browser's engine would.
TEST(UrlPattern, RegexpSubsetMatches) {
  struct Row {
    std::string_view pattern;
    std::string_view url;
    bool matches;
  };
  const Row rows[] = {
      {"https://example.com/(\\d{2,4})", "https://example.com/123", true},
      {"https://example.com/(\\d{2,4})", "https://example.com/12345", false},
      {"https://example.com/([a-c]+x)", "https://example.com/abcx", true},
      {"https://example.com/([^/]+)", "https://example.com/a/b", false},
      {"https://example.com/([\\w.-]+)", "https://example.com/a-b.c_d", true},
      {"https://example.com/((?:ab)+)", "https://example.com/abab", true},
      {"https://example.com/(a(?!b)\\w)", "https://example.com/ac", true},
      {"https://example.com/(a(?!b)\\w)", "https://example.com/ab", false},
      {"https://example.com/(a(?=c)\\w)", "https://example.com/ac", true},
      {"https://example.com/(x\\.y)", "https://example.com/xzy", false},
      {"https://example.com/(.*\\.html)", "https://example.com/a/b.html", true},
      {"https://example.com/(a|b)(c|d)", "https://example.com/bd", true},
      {"https://example.com/(\\x41)", "https://example.com/A", true},
      {"https://(\\w+)\\.example\\.com", "https://api.example.com", true},
      {"https://example.com:(80|8080)", "https://example.com:8080/", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " ~ " + std::string(row.url));
    EXPECT_EQ(compile_or_die(row.pattern).test(row.url), row.matches);
  }
}

// Patterns that must not compile: bad syntax, and regular expressions that
// std::regex would read differently from the browser.
TEST(UrlPattern, CompileErrors) {
  const std::string_view rows[] = {
      "/relative/without/base",
      "https://example.com/:id/:id",
      "https://example.com/(a(b))",
      "https://example.com/(?<n>x)",
      "https://example.com/(\\p{L}+)",
      "https://example.com/(\\u0041)",
      "https://example.com/(\\1)",
      "https://example.com/(a(?<=b))",
      "https://example.com/([[:alpha:]])",
      "https://example.com/(a{)",
      "https://example.com/(])",
      "https://example.com/([\\d-z])",
      "https://example.com/{",
      "https://exa mple.com",
      "https://example.com:99999",
  };
  for (std::string_view text : rows) {
    SCOPED_TRACE(text);
    auto compiled = UrlPattern::compile(text);
    ASSERT_FALSE(compiled.has_value());
    EXPECT_FALSE(compiled.error().message.empty());
  }
}

// Long addresses: the capability patterns match them directly; a component
// that needs the regular-expression engine refuses a very long input instead
// of exhausting the stack.
TEST(UrlPattern, LongAddresses) {
  const std::string long_path = "/" + std::string(200000, 'a');
  UrlPattern app = compile_or_die(app_pattern());
  EXPECT_TRUE(app.test(app_pattern() + long_path + "?" + std::string(200000, 'b')));
  auto m = compile_or_die("https://example.com/*").exec("https://example.com" + long_path);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ((*m)[Component::kPathname].groups.at("0"), long_path.substr(1));

  UrlPattern named = compile_or_die("https://example.com/:id(\\d+)/*");
  EXPECT_TRUE(named.test("https://example.com/12/" + std::string(4000, 'a')));
  EXPECT_FALSE(named.test("https://example.com/12" + long_path));
  EXPECT_FALSE(named.exec("https://example.com/12" + long_path).has_value());
}

}  // namespace
}  // namespace orvek::platform::url
