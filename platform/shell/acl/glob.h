// Glob patterns for window and webview labels.
//
//   "*"       any run of characters, the empty run included
//   "?"       exactly one character
//   "[abc]"   one character of the set ("a-z" spans a range); "[!abc]" one outside it
//   other     that character only, case-sensitively; "/" and "\" match each other
//
// The whole label must match. Characters are Unicode code points of UTF-8 text.
//
// Thread safety: a compiled pattern is immutable.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvek::platform::shell::acl {

struct GlobError {
  std::string message{};
};

class GlobPattern {
 public:
  static std::expected<GlobPattern, GlobError> compile(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& text() const { return text_; }

 private:
  struct Range {
    char32_t first;
    char32_t last;
  };
  struct Token {
    enum class Kind { kLiteral, kAnyOne, kAnyRun, kSet };
    Kind kind;
    char32_t literal = 0;
    bool negated = false;
    std::vector<Range> set{};
  };

  bool token_matches(const Token& token, char32_t c) const;

  std::string text_;
  std::vector<Token> tokens_;
};

}  // namespace orvek::platform::shell::acl
