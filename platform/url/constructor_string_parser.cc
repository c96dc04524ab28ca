// URLPattern "Constructor string parsing".
#include "platform/url/constructor_string_parser.h"

#include <regex>

#include "platform/url/pattern_canonicalize.h"
#include "platform/url/pattern_parts.h"

namespace orvek::platform::url::pattern {
namespace {

// Walks a token list as a state machine, where the state says which part of the pattern is being
// read and a delimiter token ends that part. parse_constructor_string tokenizes the text, then
// run() tests the token at index_ and either calls change_state, which cuts the finished component
// out of the text, or rewinds to read the same tokens under another state. Rereading is needed
// because a later ':' or '@' decides what the earlier tokens were. Both moves set increment_ to
// zero, so the loop next reads the token they landed on.
enum class State {
  kInit,
  kProtocol,
  kAuthority,
  kUsername,
  kPassword,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash,
  kDone,
};

// kInit, kAuthority and kDone have no component. The first two only look ahead, and their tokens
// are read again under a state that does store text.
std::optional<Component> component_of(State s) {
  switch (s) {
    case State::kProtocol: return Component::kProtocol;
    case State::kUsername: return Component::kUsername;
    case State::kPassword: return Component::kPassword;
    case State::kHostname: return Component::kHostname;
    case State::kPort: return Component::kPort;
    case State::kPathname: return Component::kPathname;
    case State::kSearch: return Component::kSearch;
    case State::kHash: return Component::kHash;
    default: return std::nullopt;
  }
}

class ConstructorStringParser {
 public:
  ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
      : input_(input), tokens_(std::move(tokens)) {}

  std::expected<ComponentStrings, PatternError> run();

 private:
  // The Component value is the array slot, so it must stay below kComponentCount.
  std::optional<std::string>& result(Component c) { return result_[static_cast<std::size_t>(c)]; }
  // An empty string counts as present; only a component that was never set is absent.
  bool has(Component c) const { return result_[static_cast<std::size_t>(c)].has_value(); }

  // get a safe token
  const Token& safe_token(std::size_t index) const {
    // Lookahead may run past the list, so it is clamped to the last token. The list must not be
    // empty here, which holds because run() does not enter its loop for an empty one.
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }
  // is a non-special pattern char
  bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
    const Token& t = safe_token(index);
    if (t.value != value) return false;
    // An escaped or invalid character with the same value still acts as a delimiter. Other token
    // types do not, so a ':' that was taken into a name token splits nothing.
    return t.type == TokenType::kChar || t.type == TokenType::kEscapedChar ||
           t.type == TokenType::kInvalidChar;
  }
  bool is_protocol_suffix() const { return is_non_special_pattern_char(index_, ":"); }
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(index_ + 1, "/") &&
           is_non_special_pattern_char(index_ + 2, "/");
  }
  bool is_identity_terminator() const { return is_non_special_pattern_char(index_, "@"); }
  bool is_password_prefix() const { return is_non_special_pattern_char(index_, ":"); }
  bool is_port_prefix() const { return is_non_special_pattern_char(index_, ":"); }
  bool is_pathname_start() const { return is_non_special_pattern_char(index_, "/"); }
  // is a search prefix
  bool is_search_prefix() const {
    if (is_non_special_pattern_char(index_, "?")) return true;
    // A '?' may also be tokenized as a modifier, so the value is checked apart from the type and
    // the previous token decides.
    if (tokens_[index_].value != "?") return false;
    if (index_ == 0) return true;
    const Token& previous = safe_token(index_ - 1);
    // After a name, regexp, group or asterisk the '?' makes that item optional, as in "/:id?". In
    // "/a?x" it follows a plain character and starts the search.
    return !(previous.type == TokenType::kName || previous.type == TokenType::kRegexp ||
             previous.type == TokenType::kClose || previous.type == TokenType::kAsterisk);
  }
  bool is_hash_prefix() const { return is_non_special_pattern_char(index_, "#"); }
  bool is_group_open() const { return tokens_[index_].type == TokenType::kOpen; }
  bool is_group_close() const { return tokens_[index_].type == TokenType::kClose; }
  bool is_ipv6_open() const { return is_non_special_pattern_char(index_, "["); }
  bool is_ipv6_close() const { return is_non_special_pattern_char(index_, "]"); }

  // make a component string
  std::string make_component_string() const {
    const Token& token = tokens_[index_];
    std::size_t start = safe_token(component_start_).index;
    return std::string(input_.substr(start, token.index - start));
  }
  void rewind() {
    index_ = component_start_;
    increment_ = 0;
  }
  void rewind_and_set_state(State s) {
    rewind();
    state_ = s;
  }
  // change state
  void change_state(State new_state, std::size_t skip);
  // compute protocol matches a special scheme flag
  std::expected<void, PatternError> compute_protocol_matches_special_scheme();

  // A view, so the text must outlive run(). The results are copies.
  std::string_view input_;
  std::vector<Token> tokens_;
  ComponentStrings result_;
  std::size_t component_start_ = 0;
  std::size_t index_ = 0;
  std::size_t increment_ = 1;
  int group_depth_ = 0;
  int ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::kInit;
};

// The old state's text must be cut first, while state_, index_ and component_start_ still describe
// it. The skip is the number of delimiter tokens to drop before the new component.
void ConstructorStringParser::change_state(State new_state, std::size_t skip) {
  // 1. Keep the component just read.
  if (auto c = component_of(state_)) result(*c) = make_component_string();
  // 2. Components skipped over get their implied values.
  if (state_ != State::kInit && new_state != State::kDone) {
    const bool before_host = state_ == State::kProtocol || state_ == State::kAuthority ||
                             state_ == State::kUsername || state_ == State::kPassword;
    const bool before_path = before_host || state_ == State::kHostname || state_ == State::kPort;
    const bool before_search = before_path || state_ == State::kPathname;
    if (before_host &&
        (new_state == State::kPort || new_state == State::kPathname ||
         new_state == State::kSearch || new_state == State::kHash) &&
        !has(Component::kHostname)) {
      result(Component::kHostname) = "";
    }
    if (before_path && (new_state == State::kSearch || new_state == State::kHash) &&
        !has(Component::kPathname)) {
      result(Component::kPathname) = protocol_matches_special_scheme_ ? "/" : "";
    }
    if (before_search && new_state == State::kHash && !has(Component::kSearch)) {
      result(Component::kSearch) = "";
    }
  }
  // 3-6.
  state_ = new_state;
  index_ += skip;
  component_start_ = index_;
  increment_ = 0;
}

// Must run while index_ is on the protocol's ':', since it reads the component from there. The
// protocol can itself be a pattern, such as "http{s}?", so it is matched as a regexp and not
// compared as text.
std::expected<void, PatternError> ConstructorStringParser::compute_protocol_matches_special_scheme() {
  // Compile the protocol component and try it on each special scheme.
  std::string protocol = make_component_string();
  auto parts = parse_pattern_string(protocol, Options{}, [](std::string_view v) {
    return canonicalize_protocol(v);
  });
  if (!parts) return std::unexpected(parts.error());
  RegexpAndNames generated = generate_regexp_and_names(*parts, Options{});
  // std::regex reports a bad expression by throwing; the catch turns that into a PatternError so
  // no exception leaves the parser this way.
  try {
    std::regex re(generated.regexp, std::regex::ECMAScript);
    for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
      if (std::regex_search(scheme.begin(), scheme.end(), re)) {
        protocol_matches_special_scheme_ = true;
        return {};
      }
    }
  } catch (const std::regex_error&) {
    return std::unexpected(PatternError{"invalid protocol pattern \"" + protocol + "\""});
  }
  return {};
}

std::expected<ComponentStrings, PatternError> ConstructorStringParser::run() {
  // 1.
  while (index_ < tokens_.size()) {
    // 1.1.
    increment_ = 1;
    // 1.2. The end of the input.
    if (tokens_[index_].type == TokenType::kEnd) {
      // Reaching the end in kInit means no protocol suffix was found. For "?a=b" the parser goes
      // back to token 0 and enters kSearch with skip 1, giving search "a=b"; leaving kInit fills
      // in no implied values, so hostname and pathname stay absent.
      if (state_ == State::kInit) {
        // 1.2.1. No protocol: the text is relative.
        rewind();
        if (is_hash_prefix()) {
          change_state(State::kHash, 1);
        } else if (is_search_prefix()) {
          change_state(State::kSearch, 1);
        } else {
          change_state(State::kPathname, 0);
        }
        index_ += increment_;
        continue;
      }
      if (state_ == State::kAuthority) {
        // 1.2.2. The authority was all host.
        rewind_and_set_state(State::kHostname);
        index_ += increment_;
        continue;
      }
      // 1.2.3-1.2.4.
      change_state(State::kDone, 0);
      // The skip of 0 leaves index_ on the end token, so without this break the loop would not
      // finish.
      break;
    }
    // 1.3. Groups are skipped whole.
    if (is_group_open()) {
      // Delimiters inside braces do not split the text. The end test comes before this one, so an
      // unclosed group still finishes.
      ++group_depth_;
      index_ += increment_;
      continue;
    }
    // 1.4.
    if (group_depth_ > 0) {
      if (is_group_close()) {
        --group_depth_;
      } else {
        index_ += increment_;
        continue;
      }
    }
    // 1.5.
    switch (state_) {
      case State::kInit:
        if (is_protocol_suffix()) rewind_and_set_state(State::kProtocol);
        break;
      case State::kProtocol:
        if (is_protocol_suffix()) {
          if (auto r = compute_protocol_matches_special_scheme(); !r) {
            return std::unexpected(r.error());
          }
          // Without slashes, a non-special protocol goes straight to the pathname. change_state
          // then sets hostname to "", and the last step of run() sets port to "" as well.
          State next_state = State::kPathname;
          std::size_t skip = 1;
          if (next_is_authority_slashes()) {
            next_state = State::kAuthority;
            // Drops the ':' and both slashes.
            skip = 3;
          } else if (protocol_matches_special_scheme_) {
            next_state = State::kAuthority;
          }
          change_state(next_state, skip);
        }
        break;
      // Looks ahead for '@' before any '/', '?' or '#'. In "user:pw@host" the '@' sends it back to
      // read "user" as the username; without one, the same tokens are reread as the hostname.
      case State::kAuthority:
        if (is_identity_terminator()) {
          rewind_and_set_state(State::kUsername);
        } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
          rewind_and_set_state(State::kHostname);
        }
        break;
      case State::kUsername:
        if (is_password_prefix()) {
          change_state(State::kPassword, 1);
        } else if (is_identity_terminator()) {
          change_state(State::kHostname, 1);
        }
        break;
      case State::kPassword:
        if (is_identity_terminator()) change_state(State::kHostname, 1);
        break;
      case State::kHostname:
        if (is_ipv6_open()) {
          ++ipv6_bracket_depth_;
        } else if (is_ipv6_close()) {
          --ipv6_bracket_depth_;
        } else if (is_port_prefix() && ipv6_bracket_depth_ == 0) {
          // Colons inside brackets belong to the address: in "[::1]:80" the first two are seen at
          // depth 1, and only the last, at depth 0, starts the port.
          change_state(State::kPort, 1);
        } else if (is_pathname_start()) {
          // The skip is 0 because the '/' is part of the pathname, while '?' and '#' are dropped
          // from theirs.
          change_state(State::kPathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::kSearch, 1);
        } else if (is_hash_prefix()) {
          change_state(State::kHash, 1);
        }
        break;
      case State::kPort:
        if (is_pathname_start()) {
          change_state(State::kPathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::kSearch, 1);
        } else if (is_hash_prefix()) {
          change_state(State::kHash, 1);
        }
        break;
      case State::kPathname:
        if (is_search_prefix()) {
          change_state(State::kSearch, 1);
        } else if (is_hash_prefix()) {
          change_state(State::kHash, 1);
        }
        break;
      case State::kSearch:
        // Only '#' ends the search, so a further '?' stays in its text.
        if (is_hash_prefix()) change_state(State::kHash, 1);
        break;
      // Nothing ends the hash but the end token, so later delimiters are kept in it.
      case State::kHash:
      case State::kDone:
        break;
    }
    // 1.6.
    index_ += increment_;
  }
  // 2. A hostname with no port means the default port.
  if (has(Component::kHostname) && !has(Component::kPort)) result(Component::kPort) = "";
  return result_;
}

}  // namespace

// parse a constructor string
std::expected<ComponentStrings, PatternError> parse_constructor_string(std::string_view input) {
  auto tokens = tokenize(input, TokenizePolicy::kLenient);
  if (!tokens) return std::unexpected(tokens.error());
  // The tokens are moved into the parser and must not be used afterwards.
  return ConstructorStringParser(input, std::move(*tokens)).run();
}

}  // namespace orvek::platform::url::pattern
