// A URLPattern (the URLPattern standard) built from one constructor string,
// matched case-sensitively against URLs.
//
// Regular-expression groups written in a pattern are run by std::regex in its
// ECMAScript grammar. Only the part of the grammar that std::regex and the
// browser agree on is accepted (see regexp_subset.h); anything else fails to
// compile with a message instead of matching differently.
//
// Components made only of fixed text and "*" are matched directly. Other
// components go through std::regex, which recurses per input character, so
// there a component input longer than 4096 bytes never matches (rather than
// exhausting the stack).
//
// Thread safety: a compiled UrlPattern is immutable; test() and exec() are
// safe to call from several threads at once.
#pragma once

#include <array>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url/url.h"

namespace orvek::platform::url {

struct PatternError {
  std::string message;
};

enum class Component {
  kProtocol,
  kUsername,
  kPassword,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash,
};
inline constexpr std::size_t kComponentCount = 8;
std::string_view to_string(Component component);

// The result of matching one component: its input and the named groups
// (numbered groups are named "0", "1", ...). A group that took no part in the
// match has no value.
struct ComponentResult {
  std::string input;
  std::map<std::string, std::optional<std::string>> groups;
};

struct MatchResult {
  std::array<ComponentResult, kComponentCount> components;
  const ComponentResult& operator[](Component c) const {
    return components[static_cast<std::size_t>(c)];
  }
};

class CompiledComponent;

class UrlPattern {
 public:
  // The constructor-string form: `constructor_string` split into components
  // by the standard's constructor-string parser, relative to `base_url` when
  // one is given. Then, as the capability set expects: a hostname with no
  // port gives the empty port; a missing or empty search or hash and a
  // missing, empty or "/" pathname give "*"; missing user information "*".
  static std::expected<UrlPattern, PatternError> compile(std::string_view constructor_string,
                                                         std::string_view base_url = {});

  bool test(const Url& url) const;
  bool test(std::string_view url, std::string_view base_url = {}) const;
  std::optional<MatchResult> exec(const Url& url) const;
  std::optional<MatchResult> exec(std::string_view url, std::string_view base_url = {}) const;

  // The component's pattern string, as the URLPattern getters give it.
  const std::string& pattern(Component component) const;
  bool has_regexp_groups() const;

  UrlPattern(UrlPattern&&) noexcept;
  UrlPattern& operator=(UrlPattern&&) noexcept;
  ~UrlPattern();

 private:
  UrlPattern();
  std::array<std::shared_ptr<const CompiledComponent>, kComponentCount> components_;
};

}  // namespace orvek::platform::url
