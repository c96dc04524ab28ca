// Constructor-string cases of the public URLPattern conformance data
// (web-platform-tests, urlpattern/resources/urlpatterntestdata.json, BSD
// licence), transcribed with their expected component strings and matches.
//
// Where that data expects pathname "/" or an empty pathname, search or hash,
// the capability's defaults give "*" instead; those rows say so.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/url/url_pattern.h"

namespace orvek::platform::url {
namespace {

struct Expect {
  std::optional<std::string_view> protocol, username, password, hostname, port, pathname, search,
      hash;
};

struct Row {
  std::string_view pattern;
  std::string_view base;
  Expect expect;
  std::vector<std::pair<std::string_view, bool>> inputs;
};

void check_components(const UrlPattern& p, const Expect& e) {
  auto check = [&](Component c, const std::optional<std::string_view>& want) {
    if (want) {
      EXPECT_EQ(p.pattern(c), *want) << to_string(c);
    }
  };
  check(Component::kProtocol, e.protocol);
  check(Component::kUsername, e.username);
  check(Component::kPassword, e.password);
  check(Component::kHostname, e.hostname);
  check(Component::kPort, e.port);
  check(Component::kPathname, e.pathname);
  check(Component::kSearch, e.search);
  check(Component::kHash, e.hash);
}

TEST(UrlPatternConformance, ConstructorStrings) {
  const Row rows[] = {
      {"https://example.com:8080/foo?bar#baz", "",
       {"https", "*", "*", "example.com", "8080", "/foo", "bar", "baz"},
       {{"https://example.com:8080/foo?bar#baz", true}, {"https://example.com/foo?bar#baz", false}}},
      {"/foo?bar#baz", "https://example.com:8080",
       {"https", {}, {}, "example.com", "8080", "/foo", "bar", "baz"},
       {{"https://example.com:8080/foo?bar#baz", true}}},
      {"http{s}?://{*.}?example.com/:product/:endpoint", "",
       {"http{s}?", {}, {}, "{*.}?example.com", "", "/:product/:endpoint", {}, {}},
       {{"https://sub.example.com/foo/bar", true}}},
      // The data expects pathname "/" here.
      {"https://example.com?foo", "", {"https", {}, {}, "example.com", "", "*", "foo", {}},
       {{"https://example.com/?foo", true}}},
      {"https://example.com#foo", "", {"https", {}, {}, "example.com", "", "*", "*", "foo"},
       {{"https://example.com/#foo", true}}},
      {"https://example.com:8080?foo", "", {"https", {}, {}, "example.com", "8080", "*", "foo", {}},
       {{"https://example.com:8080/?foo", true}}},
      {"https://example.com/*?foo", "", {"https", {}, {}, "example.com", "", "/*?foo", {}, {}},
       {{"https://example.com/?foo", false}}},
      {"https://example.com/*\\?foo", "", {"https", {}, {}, "example.com", "", "/*", "foo", {}},
       {{"https://example.com/?foo", true}}},
      {"https://example.com/:name?foo", "", {{}, {}, {}, {}, {}, "/:name?foo", {}, {}},
       {{"https://example.com/bar?foo", false}}},
      {"https://example.com/:name\\?foo", "", {{}, {}, {}, {}, {}, "/:name", "foo", {}},
       {{"https://example.com/bar?foo", true}}},
      {"https://example.com/(bar)?foo", "", {{}, {}, {}, {}, {}, "/(bar)?foo", {}, {}},
       {{"https://example.com/bar?foo", false}}},
      {"https://example.com/(bar)\\?foo", "", {{}, {}, {}, {}, {}, "/(bar)", "foo", {}},
       {{"https://example.com/bar?foo", true}}},
      {"https://example.com/{bar}?foo", "", {{}, {}, {}, {}, {}, "/{bar}?foo", {}, {}},
       {{"https://example.com/bar?foo", false}}},
      {"https://example.com/{bar}\\?foo", "", {{}, {}, {}, {}, {}, "/bar", "foo", {}},
       {{"https://example.com/bar?foo", true}}},
      {"https://example.com/", "", {"https", {}, {}, "example.com", "", {}, {}, {}},
       {{"https://example.com:8080/", false}}},
      {"data\\:foobar", "", {"data", {}, {}, "", "", "foobar", {}, {}}, {{"data:foobar", true}}},
      {"https://{sub.}?example.com/foo", "", {{}, {}, {}, "{sub.}?example.com", {}, "/foo", {}, {}},
       {{"https://example.com/foo", true}, {"https://sub.example.com/foo", true}}},
      {"https://(sub.)?example.com/foo", "", {{}, {}, {}, "(sub.)?example.com", {}, "/foo", {}, {}},
       {{"https://example.com/foo", true}}},
      {"https://(sub.)?example(.com/)foo", "",
       {{}, {}, {}, "(sub.)?example(.com/)foo", {}, "*", {}, {}},
       {{"https://example.com/foo", false}}},
      {"https://(sub(?:.))?example.com/foo", "",
       {{}, {}, {}, "(sub(?:.))?example.com", {}, "/foo", {}, {}},
       {{"https://example.com/foo", true}}},
      {"file:///foo/bar", "", {"file", {}, {}, "", "", "/foo/bar", {}, {}},
       {{"file:///foo/bar", true}}},
      {"foo://bar", "", {"foo", {}, {}, "bar", "", {}, {}, {}},
       {{"foo://bad_url_browser_interop", false}}},
      {"https://foo\\:bar@example.com", "", {{}, "foo", "bar", "example.com", {}, "*", {}, {}},
       {{"https://foo:bar@example.com", true}}},
      {"https://foo@example.com", "", {{}, "foo", {}, "example.com", {}, "*", {}, {}},
       {{"https://foo@example.com", true}}},
      {"https://\\:bar@example.com", "", {{}, "", "bar", "example.com", {}, "*", {}, {}},
       {{"https://:bar@example.com", true}}},
      {"https://:user::pass@example.com", "", {{}, ":user", ":pass", "example.com", {}, "*", {}, {}},
       {{"https://foo:bar@example.com", true}}},
      {"https\\:foo\\:bar@example.com", "", {"https", "foo", "bar", "example.com", {}, "*", {}, {}},
       {{"https:foo:bar@example.com", true}}},
      {"data\\:foo\\:bar@example.com", "", {"data", {}, {}, "", "", "foo\\:bar@example.com", {}, {}},
       {{"data:foo:bar@example.com", true}}},
      {"https://foo{\\:}bar@example.com", "", {"https", "foo%3Abar", {}, "example.com", {}, {}, {}, {}},
       {{"https://foo:bar@example.com", false}}},
      {"data{\\:}channel.html", "https://example.com",
       {"https", {}, {}, "example.com", "", "/data\\:channel.html", "*", "*"},
       {{"https://example.com/data:channel.html", true}}},
      {"http://[\\:\\:1]/", "", {"http", {}, {}, "[\\:\\:1]", "", {}, {}, {}},
       {{"http://[::1]/", true}}},
      {"http://[\\:\\:1]:8080/", "", {"http", {}, {}, "[\\:\\:1]", "8080", {}, {}, {}},
       {{"http://[::1]:8080/", true}}},
      {"http://[:address]/", "", {"http", {}, {}, "[:address]", "", {}, {}, {}},
       {{"http://[::1]/", true}}},
      {"http://[\\:\\:AB\\::num]/", "", {"http", {}, {}, "[\\:\\:ab\\::num]", "", {}, {}, {}},
       {{"http://[::ab:1]/", true}}},
      {"data\\:text/javascript,let x = 100/:tens?5;", "",
       {"data", {}, {}, "", "", "text/javascript,let x = 100/:tens?5;", {}, {}},
       {{"data:text/javascript,let x = 100/5;", true}}},
      {"?bar#baz", "https://example.com/foo",
       {"https", {}, {}, "example.com", "", "/foo", "bar", "baz"},
       {{"https://example.com/foo?bar#baz", true}}},
      {"?bar", "https://example.com/foo#baz", {"https", {}, {}, "example.com", "", "/foo", "bar", "*"},
       {{"https://example.com/foo?bar#snafu", true}}},
      {"#baz", "https://example.com/foo?bar",
       {"https", {}, {}, "example.com", "", "/foo", "bar", "baz"},
       {{"https://example.com/foo?bar#baz", true}}},
      {"#foo", "https://example.com/?q=*&v=?&hmm={}&umm=()",
       {{}, {}, {}, {}, {}, {}, "q=\\*&v=\\?&hmm=\\{\\}&umm=\\(\\)", "foo"},
       {{"https://example.com/?q=*&v=?&hmm={}&umm=()#foo", true}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " base " + std::string(row.base));
    auto p = UrlPattern::compile(row.pattern, row.base);
    ASSERT_TRUE(p.has_value()) << p.error().message;
    check_components(*p, row.expect);
    for (const auto& [input, matches] : row.inputs) {
      EXPECT_EQ(p->test(input), matches) << input;
    }
  }
}

TEST(UrlPatternConformance, Groups) {
  struct GroupRow {
    std::string_view pattern;
    std::string_view url;
    Component component;
    std::vector<std::pair<std::string_view, std::optional<std::string_view>>> groups;
  };
  const GroupRow rows[] = {
      {"http{s}?://{*.}?example.com/:product/:endpoint", "https://sub.example.com/foo/bar",
       Component::kPathname, {{"product", "foo"}, {"endpoint", "bar"}}},
      {"http{s}?://{*.}?example.com/:product/:endpoint", "https://sub.example.com/foo/bar",
       Component::kHostname, {{"0", "sub"}}},
      {"https://(sub.)?example.com/foo", "https://example.com/foo", Component::kHostname,
       {{"0", std::nullopt}}},
      {"https://:user::pass@example.com", "https://foo:bar@example.com", Component::kPassword,
       {{"pass", "bar"}}},
      {"http://[:address]/", "http://[::1]/", Component::kHostname, {{"address", "::1"}}},
      {"http://[\\:\\:AB\\::num]/", "http://[::ab:1]/", Component::kHostname, {{"num", "1"}}},
      {"data\\:text/javascript,let x = 100/:tens?5;", "data:text/javascript,let x = 100/5;",
       Component::kPathname, {{"tens", std::nullopt}}},
      {"https://example.com/*\\?foo", "https://example.com/?foo", Component::kPathname,
       {{"0", ""}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " ~ " + std::string(row.url));
    auto p = UrlPattern::compile(row.pattern);
    ASSERT_TRUE(p.has_value()) << p.error().message;
    auto m = p->exec(row.url);
    ASSERT_TRUE(m.has_value());
    const auto& groups = (*m)[row.component].groups;
    EXPECT_EQ(groups.size(), row.groups.size());
    for (const auto& [name, value] : row.groups) {
      ASSERT_TRUE(groups.contains(std::string(name))) << name;
      EXPECT_EQ(groups.at(std::string(name)), value) << name;
    }
  }
}

TEST(UrlPatternConformance, Errors) {
  const std::string_view rows[] = {
      "/foo",
      "example.com/foo",
      "data:foobar",
      "{https://}example.com/foo",
      "(https://)example.com/foo",
      "https://{sub{.}}example.com/foo",
      "(caf\u00e9)://foo",
      "https://foo{{@}}example.com",
      "https://foo{@example.com",
      "https://example.com/(\\m)",
  };
  for (std::string_view text : rows) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(UrlPattern::compile(text).has_value());
  }
}

}  // namespace
}  // namespace orvek::platform::url
