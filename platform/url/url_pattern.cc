// URLPattern "create", "match" and the component compiler.
#include "platform/url/url_pattern.h"

#include <regex>

#include "platform/url/constructor_string_parser.h"
#include "platform/url/pattern_canonicalize.h"
#include "platform/url/pattern_parts.h"
#include "platform/url/regexp_subset.h"

namespace orvek::platform::url {

// libstdc++'s regular-expression engine recurses once per input character,
// about 270 bytes of stack each: 30,000 characters exhaust an 8 MiB stack.
// A component input longer than this does not match a component that needs
// the engine; the direct matcher below has no such limit.
constexpr std::size_t kRegexpInputLimit = 4096;

using pattern::Options;
using pattern::Part;
using pattern::PartType;

// The enumerator's value is the index, so the names must stay in the order of Component. The fixed
// indexes used further down (0 protocol, 5 pathname, 6 search, 7 hash) follow the same order.
std::string_view to_string(Component component) {
  static constexpr std::string_view kNames[] = {"protocol", "username", "password", "hostname",
                                                "port",     "pathname", "search",   "hash"};
  return kNames[static_cast<std::size_t>(component)];
}

// A component: its pattern string, its regular expression and, for the
// common shape of fixed text and full wildcards, a direct matcher that
// needs no regular expression (fast, and no recursion on long input).
class CompiledComponent {
 public:
  // Builds the whole object before handing it out as const; test and exec do not change it
  // afterwards.
  static std::expected<std::shared_ptr<const CompiledComponent>, PatternError> compile(
      std::string_view input, const pattern::EncodingCallback& encode, const Options& options);

  bool test(std::string_view input) const;
  std::optional<ComponentResult> exec(std::string_view input) const;

  std::string pattern_string;
  // Set when a part is a regular expression written by the pattern's author, not for wildcards,
  // although those also end up in regex_.
  bool has_regexp_groups = false;

 private:
  // A step of the direct matcher: either a wildcard, with literal left empty, or text that must
  // occur as it stands.
  struct Piece {
    bool wildcard;
    std::string literal;
  };
  bool glob_match(std::string_view input) const;

  std::regex regex_;
  // Names of the captures in regex_, in order: names_[i] belongs to capture i + 1.
  std::vector<std::string> names_;
  // Set only when fixed text and plain wildcards make up the whole pattern. Without a value, test
  // and exec use regex_.
  std::optional<std::vector<Piece>> pieces_;
  // Counts the full wildcards, and lets test and exec decide whether the direct matcher can give
  // their answer.
  int wildcards_ = 0;
};

// Parses the text into parts, checks the author's regular expressions, and builds regex_ and the
// pattern string from the same parts. pieces_ comes last and is an addition: regex_ is built for
// simple patterns too, because input with line breaks, and exec with several wildcards, still need
// it.
std::expected<std::shared_ptr<const CompiledComponent>, PatternError> CompiledComponent::compile(
    std::string_view input, const pattern::EncodingCallback& encode, const Options& options) {
  auto component = std::make_shared<CompiledComponent>();
  // 1-2. Parts, then the regular expression and its names.
  auto parts = pattern::parse_pattern_string(input, options, encode);
  if (!parts) return std::unexpected(parts.error());
  for (const Part& part : *parts) {
    // Only these parts hold regular-expression text from the author, so the subset check is for
    // them alone.
    if (part.type != PartType::kRegexp) continue;
    if (auto ok = pattern::check_regexp_subset(part.value); !ok) {
      return std::unexpected(ok.error());
    }
    component->has_regexp_groups = true;
  }
  auto generated = pattern::generate_regexp_and_names(*parts, options);
  // 3-4. Case-sensitive, as with ignore case off.
  try {
    // std::regex reports a bad expression by throwing. The catch turns that into a PatternError,
    // so the caller sees the same kind of failure as from the parser.
    component->regex_ = std::regex(generated.regexp, std::regex::ECMAScript);
  } catch (const std::regex_error& e) {
    return std::unexpected(
        PatternError{"invalid regular expression \"" + generated.regexp + "\": " + e.what()});
  }
  component->names_ = std::move(generated.names);
  // 5.
  component->pattern_string = pattern::generate_pattern_string(*parts, options);
  // The direct matcher, when every part is plain text or a bare "*".
  std::vector<Piece> pieces;
  bool simple = true;
  for (const Part& part : *parts) {
    // A modifier makes a part optional or repeated, which a list of pieces cannot express, so a
    // single one rules out the direct matcher.
    if (part.modifier != pattern::Modifier::kNone) simple = false;
    if (part.type == PartType::kFixedText) {
      pieces.push_back({false, part.value});
    } else if (part.type == PartType::kFullWildcard) {
      // Prefix and suffix are fixed text around the wildcard. They become literals of their own,
      // so the wildcard's value does not include them.
      if (!part.prefix.empty()) pieces.push_back({false, part.prefix});
      pieces.push_back({true, {}});
      ++component->wildcards_;
      if (!part.suffix.empty()) pieces.push_back({false, part.suffix});
    } else {
      simple = false;
    }
  }
  if (simple) {
    std::vector<Piece> merged;
    for (Piece& p : pieces) {
      // Joins neighbouring literals, because glob_match anchors just one piece at each end. Fixed
      // text "/a" followed by a wildcard with prefix "/" becomes the literal "/a/" and one
      // wildcard.
      if (!p.wildcard && !merged.empty() && !merged.back().wildcard) {
        merged.back().literal += p.literal;
      } else {
        merged.push_back(std::move(p));
      }
    }
    component->pieces_ = std::move(merged);
  }
  return component;
}

// Needs pieces_ to be set. With the pieces "/a/", wildcard, "/c", the input "/a/b/c" loses "/a/"
// at the front and "/c" at the back, and the wildcard takes the remaining "b".
bool CompiledComponent::glob_match(std::string_view input) const {
  const std::vector<Piece>& pieces = *pieces_;
  std::size_t first = 0;
  std::size_t last = pieces.size();
  // A leading and a trailing literal are anchored.
  if (first < last && !pieces[first].wildcard) {
    if (!input.starts_with(pieces[first].literal)) return false;
    // The prefix is cut off before the suffix is compared, so the two cannot share characters:
    // "ab", wildcard, "ba" does not match "aba".
    input.remove_prefix(pieces[first].literal.size());
    ++first;
    // A lone literal has to equal the whole input, so nothing may be left over.
    if (first == pieces.size()) return input.empty();
  }
  if (first < last && !pieces[last - 1].wildcard) {
    if (!input.ends_with(pieces[last - 1].literal)) return false;
    input.remove_suffix(pieces[last - 1].literal.size());
    --last;
  }
  // Only an empty list of pieces gets here, and it matches only empty input.
  if (first == last) return input.empty();
  // Between wildcards, the leftmost occurrence of each literal is best.
  for (std::size_t i = first; i < last; ++i) {
    if (pieces[i].wildcard) continue;
    // Taking the earliest occurrence leaves the most text for later literals. The range starts and
    // ends with a wildcard, so what remains after the last literal needs no check.
    std::size_t at = input.find(pieces[i].literal);
    if (at == std::string_view::npos) return false;
    input.remove_prefix(at + pieces[i].literal.size());
  }
  return true;
}

// Only a yes or no is needed, so the direct matcher serves for any number of wildcards. Without a
// wildcard, line breaks make no difference and the input is simply compared.
bool CompiledComponent::test(std::string_view input) const {
  // "." does not match line terminators; canonical URL components never
  // hold them, but such input goes the regular-expression way to be exact.
  if (pieces_ && (wildcards_ == 0 || input.find_first_of("\r\n") == std::string_view::npos)) {
    return glob_match(input);
  }
  if (input.size() > kRegexpInputLimit) return false;
  // regex_search accepts a match anywhere in the input, so tying the match to both ends is up to
  // the generated expression.
  return std::regex_search(input.begin(), input.end(), regex_);
}

std::optional<ComponentResult> CompiledComponent::exec(std::string_view input) const {
  ComponentResult result;
  result.input = std::string(input);
  // Stricter than in test, because glob_match does not say where each wildcard begins and ends.
  // With one wildcard this follows from the lengths; with two or more the captures of regex_ are
  // needed.
  if (pieces_ && wildcards_ <= 1 && input.find_first_of("\r\n") == std::string_view::npos) {
    if (!glob_match(input)) return std::nullopt;
    if (wildcards_ == 1) {
      // The one wildcard takes what the literals around it leave.
      std::size_t head = 0;
      std::size_t tail = 0;
      bool before = true;
      for (const Piece& p : *pieces_) {
        if (p.wildcard) {
          before = false;
        } else if (before) {
          head += p.literal.size();
        } else {
          tail += p.literal.size();
        }
      }
      // For "/a/", wildcard, "/c" and the input "/a/b/c", head is 3 and tail is 2, so the group is
      // the 6 - 3 - 2 = 1 character "b". The subtraction cannot wrap, since glob_match has already
      // found both literals without overlap.
      result.groups[names_.front()] = std::string(input.substr(head, input.size() - head - tail));
    }
    return result;
  }
  if (input.size() > kRegexpInputLimit) return std::nullopt;
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(input.begin(), input.end(), match, regex_)) return std::nullopt;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // Index 0 is the whole match, so the named captures start at 1.
    const auto& sub = match[i + 1];
    // A group that took no part in the match is stored without a value, which keeps it apart from
    // a group that matched empty text.
    result.groups[names_[i]] =
        sub.matched ? std::optional<std::string>(sub.str()) : std::optional<std::string>();
  }
  return result;
}

namespace {

using pattern::ComponentStrings;

// Returns a reference into the array, so assigning to the result or resetting it changes the
// component in place.
std::optional<std::string>& at(ComponentStrings& s, Component c) {
  return s[static_cast<std::size_t>(c)];
}

bool has(const ComponentStrings& s, std::initializer_list<Component> components) {
  for (Component c : components) {
    if (s[static_cast<std::size_t>(c)]) return true;
  }
  return false;
}

// is an absolute pathname, for a pattern
bool is_absolute_pathname(std::string_view input) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (input.size() < 2) return false;
  // In pattern syntax the leading slash may be escaped or open a group, so "\/a" and "{/a}" count
  // as absolute too.
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

// process a URLPatternInit, with type "pattern"
std::expected<ComponentStrings, PatternError> process_init(const ComponentStrings& init,
                                                           std::string_view base_url) {
  using C = Component;
  // Filled in two steps: first what the base URL supplies, then what the pattern gives. A
  // component without a value at the end is one that neither supplied.
  ComponentStrings result;
  std::optional<Url> base;
  // 4. Components the pattern leaves out come from the base URL.
  if (!base_url.empty()) {
    auto parsed = Url::parse(base_url);
    if (!parsed) return std::unexpected(PatternError{"invalid base URL \"" + std::string(base_url) + "\""});
    base = std::move(*parsed);
    // Text from the base is meant literally. Escaping keeps a "*" or ":" in its path from being
    // read as pattern syntax.
    auto from_base = [](std::string_view v) { return pattern::escape_pattern_string(v); };
    if (!init[0]) at(result, C::kProtocol) = from_base(base->scheme());
    // From here on a component is inherited only if the pattern gives neither it nor one listed
    // before it. A pattern with just a pathname takes protocol, hostname and port from the base,
    // but not search or hash. Username and password are not inherited.
    if (!has(init, {C::kProtocol, C::kHostname})) {
      at(result, C::kHostname) = from_base(base->hostname());
    }
    if (!has(init, {C::kProtocol, C::kHostname, C::kPort})) at(result, C::kPort) = base->port();
    if (!has(init, {C::kProtocol, C::kHostname, C::kPort, C::kPathname})) {
      at(result, C::kPathname) = from_base(base->pathname());
    }
    if (!has(init, {C::kProtocol, C::kHostname, C::kPort, C::kPathname, C::kSearch})) {
      at(result, C::kSearch) = from_base(base->query().value_or(""));
    }
    if (!has(init, {C::kProtocol, C::kHostname, C::kPort, C::kPathname, C::kSearch, C::kHash})) {
      at(result, C::kHash) = from_base(base->fragment().value_or(""));
    }
  }
  // 5-12. The pattern's own components, as given (a pattern is not
  // canonicalised here but part by part when it is compiled).
  for (std::size_t i = 0; i < kComponentCount; ++i) {
    // Overwrites nothing inherited, because each test above also names the component it fills.
    if (init[i]) result[i] = init[i];
  }
  // The separators belong to the URL syntax, not to the component: "https:" becomes "https", and
  // "?q=*" becomes "q=*". The init tests limit this to text the pattern itself gave.
  if (auto& p = at(result, C::kProtocol); p && init[0] && p->ends_with(':')) p->pop_back();
  if (auto& s = at(result, C::kSearch); s && init[6] && s->starts_with('?')) s->erase(0, 1);
  if (auto& h = at(result, C::kHash); h && init[7] && h->starts_with('#')) h->erase(0, 1);
  if (auto& path = at(result, C::kPathname); path && init[5] && base && !base->has_opaque_path() &&
                                             !is_absolute_pathname(*path)) {
    std::string base_path = pattern::escape_pattern_string(base->pathname());
    std::size_t slash = base_path.rfind('/');
    if (slash != std::string::npos) *path = base_path.substr(0, slash + 1) + *path;
  }
  return result;
}

bool is_ipv6_hostname_pattern(std::string_view input) {
  if (input.size() < 2) return false;
  // An IPv6 address starts with "[", which may also stand in a group or be escaped, as in "{[" and
  // "\[". The answer selects the hostname's encoding callback.
  return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

}  // namespace

UrlPattern::UrlPattern() = default;
UrlPattern::UrlPattern(UrlPattern&&) noexcept = default;
UrlPattern& UrlPattern::operator=(UrlPattern&&) noexcept = default;
UrlPattern::~UrlPattern() = default;

// create a URL pattern, from a constructor string
std::expected<UrlPattern, PatternError> UrlPattern::compile(std::string_view constructor_string,
                                                            std::string_view base_url) {
  using C = Component;
  // 2. Split the text into components.
  auto init = pattern::parse_constructor_string(constructor_string);
  if (!init) return std::unexpected(init.error());
  // Index 0 is the protocol. With neither a protocol nor a base to take one from, the pattern
  // cannot be completed.
  if (base_url.empty() && !(*init)[0]) {
    return std::unexpected(PatternError{"relative pattern \"" + std::string(constructor_string) +
                                        "\" without a base URL"});
  }
  // 4.
  auto processed = process_init(*init, base_url);
  if (!processed) return std::unexpected(processed.error());
  ComponentStrings& s = *processed;
  // What the capability expects of a pattern that stops at the host: any
  // search and hash, and any path where none or only "/" is given.
  if (auto& v = at(s, C::kSearch); v && v->empty()) v.reset();
  if (auto& v = at(s, C::kHash); v && v->empty()) v.reset();
  // Applies to an inherited path as well as a given one. "/" turns into "anything" below, while a
  // longer path such as "/a" is kept.
  if (auto& v = at(s, C::kPathname); v && (v->empty() || *v == "/")) v.reset();
  // 5. Missing components match anything.
  for (auto& v : s) {
    // From here on each component has a value, which the dereferences below rely on.
    if (!v) v = "*";
  }
  // 6. A default port is no port.
  if (pattern::is_special_scheme(*at(s, C::kProtocol))) {
    auto port = pattern::default_port(*at(s, C::kProtocol));
    // Url leaves the port empty when it is the scheme's default, so a pattern with "https" and
    // "443" could not match otherwise. An empty pattern matches just that empty port.
    if (port && *at(s, C::kPort) == std::to_string(*port)) at(s, C::kPort) = "";
  }
  // 8-17. Compile each component.
  const Options default_options{};
  // The first value is the delimiter that ends a segment, the second the character that can become
  // a group's prefix. Host labels are split at "." and have no prefix; in paths "/" plays both
  // roles.
  const Options hostname_options{".", ""};
  const Options pathname_options{"/", "/"};
  UrlPattern result;
  // Compiles one component of s into its slot in result, and puts the component's name before an
  // error message, as in "hostname: ...".
  auto compile_into = [&](C c, const pattern::EncodingCallback& encode,
                          const Options& options) -> std::expected<void, PatternError> {
    auto compiled = CompiledComponent::compile(*at(s, c), encode, options);
    if (!compiled) {
      return std::unexpected(
          PatternError{std::string(to_string(c)) + ": " + compiled.error().message});
    }
    result.components_[static_cast<std::size_t>(c)] = std::move(*compiled);
    return {};
  };
  // The protocol must be compiled before the pathname, because the choice between the two kinds of
  // path runs this compiled matcher.
  if (auto r = compile_into(C::kProtocol, pattern::canonicalize_protocol, default_options); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = compile_into(C::kUsername, pattern::canonicalize_username, default_options); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = compile_into(C::kPassword, pattern::canonicalize_password, default_options); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = compile_into(C::kHostname,
                            is_ipv6_hostname_pattern(*at(s, C::kHostname))
                                ? pattern::EncodingCallback(pattern::canonicalize_ipv6_hostname)
                                : pattern::EncodingCallback(pattern::canonicalize_hostname),
                            hostname_options);
      !r) {
    return std::unexpected(r.error());
  }
  if (auto r = compile_into(
          C::kPort, [](std::string_view v) { return pattern::canonicalize_port(v, std::nullopt); },
          default_options);
      !r) {
    return std::unexpected(r.error());
  }
  // 14-15. Special schemes have hierarchical paths; others opaque ones.
  const CompiledComponent& protocol = *result.components_[0];
  bool special = false;
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    // Asks whether the protocol pattern can match a special scheme, instead of comparing its text.
    // So "http{s}?" and "*" get hierarchical paths, while "data" gets an opaque one.
    special = special || protocol.test(scheme);
  }
  // The conditional evaluates just one branch, so the pathname is compiled once, with the callback
  // and options that belong together.
  if (auto r = special ? compile_into(C::kPathname, pattern::canonicalize_pathname, pathname_options)
                       : compile_into(C::kPathname, pattern::canonicalize_opaque_pathname,
                                      default_options);
      !r) {
    return std::unexpected(r.error());
  }
  if (auto r = compile_into(C::kSearch, pattern::canonicalize_search, default_options); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = compile_into(C::kHash, pattern::canonicalize_hash, default_options); !r) {
    return std::unexpected(r.error());
  }
  return result;
}

// The component pointers are used unchecked here, in has_regexp_groups, test and exec. compile
// returns a pattern only once each slot is filled; a moved-from or default-constructed one must
// not be queried.
const std::string& UrlPattern::pattern(Component component) const {
  return components_[static_cast<std::size_t>(component)]->pattern_string;
}

bool UrlPattern::has_regexp_groups() const {
  for (const auto& c : components_) {
    if (c->has_regexp_groups) return true;
  }
  return false;
}

namespace {

// The order must match components_, since test and exec pair the two arrays by index. The scheme
// comes without ":", and query and fragment without "?" and "#", as process_init strips them from
// patterns. An absent query and an empty one both give "".
std::array<std::string, kComponentCount> component_inputs(const Url& url) {
  return {std::string(url.scheme()), std::string(url.username()), std::string(url.password()),
          std::string(url.hostname()), url.port(), url.pathname(), url.query().value_or(""),
          url.fragment().value_or("")};
}

}  // namespace

// match, with a URL
bool UrlPattern::test(const Url& url) const {
  auto inputs = component_inputs(url);
  for (std::size_t i = 0; i < kComponentCount; ++i) {
    // All components have to match, so the first that does not settles the answer.
    if (!components_[i]->test(inputs[i])) return false;
  }
  return true;
}

bool UrlPattern::test(std::string_view url, std::string_view base_url) const {
  std::optional<Url> base;
  if (!base_url.empty()) {
    auto parsed = Url::parse(base_url);
    // An unusable base means no match, even when url would parse without it.
    if (!parsed) return false;
    base = std::move(*parsed);
  }
  // The pointer refers to the local base, which outlives the call. Without a base, a relative url
  // fails to parse and so does not match.
  auto parsed = Url::parse(url, base ? &*base : nullptr);
  return parsed && test(*parsed);
}

std::optional<MatchResult> UrlPattern::exec(const Url& url) const {
  auto inputs = component_inputs(url);
  MatchResult result;
  for (std::size_t i = 0; i < kComponentCount; ++i) {
    auto matched = components_[i]->exec(inputs[i]);
    // One failed component discards the groups already collected, so a caller never gets a partial
    // result.
    if (!matched) return std::nullopt;
    result.components[i] = std::move(*matched);
  }
  return result;
}

std::optional<MatchResult> UrlPattern::exec(std::string_view url, std::string_view base_url) const {
  std::optional<Url> base;
  if (!base_url.empty()) {
    auto parsed = Url::parse(base_url);
    if (!parsed) return std::nullopt;
    base = std::move(*parsed);
  }
  auto parsed = Url::parse(url, base ? &*base : nullptr);
  // Text that is not a URL gives the same empty result as a URL that does not match; the caller
  // cannot tell them apart.
  if (!parsed) return std::nullopt;
  return exec(*parsed);
}

}  // namespace orvek::platform::url
