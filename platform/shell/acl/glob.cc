#include "platform/shell/acl/glob.h"

#include <cstddef>
#include <cstdint>

namespace orvek::platform::shell::acl {
namespace {

// Decodes UTF-8; a byte that does not start a well-formed sequence stands for
// itself (mapped into the surrogate range), so any text can be matched.
std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int length = b0 < 0x80           ? 1
                 : (b0 >> 5) == 0x6  ? 2
                 : (b0 >> 4) == 0xE  ? 3
                 : (b0 >> 3) == 0x1E ? 4
                                     : 0;
    char32_t c = length == 1   ? b0
                 : length == 2 ? (b0 & 0x1F)
                 : length == 3 ? (b0 & 0x0F)
                               : (b0 & 0x07);
    bool ok = length > 0 && i + length <= text.size();
    for (int k = 1; ok && k < length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      ok = (b & 0xC0) == 0x80;
      c = (c << 6) | (b & 0x3F);
    }
    if (!ok) {
      out.push_back(0xDC00 + b0);  // a surrogate: no well-formed label holds one
      ++i;
      continue;
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

bool is_separator(char32_t c) { return c == U'/' || c == U'\\'; }

bool same_char(char32_t a, char32_t b) { return a == b || (is_separator(a) && is_separator(b)); }

}  // namespace

std::expected<GlobPattern, GlobError> GlobPattern::compile(std::string_view pattern) {
  GlobPattern glob;
  glob.text_ = std::string(pattern);
  const std::u32string chars = decode(pattern);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == U'*') {
      // Consecutive stars are one star.
      if (glob.tokens_.empty() || glob.tokens_.back().kind != Token::Kind::kAnyRun) {
        glob.tokens_.push_back({.kind = Token::Kind::kAnyRun});
      }
      continue;
    }
    if (c == U'?') {
      glob.tokens_.push_back({.kind = Token::Kind::kAnyOne});
      continue;
    }
    if (c != U'[') {
      glob.tokens_.push_back({.kind = Token::Kind::kLiteral, .literal = c});
      continue;
    }
    Token set{.kind = Token::Kind::kSet};
    std::size_t j = i + 1;
    if (j < chars.size() && chars[j] == U'!') {
      set.negated = true;
      ++j;
    }
    // A "]" right after the opening bracket (or "!") is a member, not the end.
    bool first = true;
    bool closed = false;
    for (; j < chars.size(); ++j) {
      if (chars[j] == U']' && !first) {
        closed = true;
        break;
      }
      first = false;
      Range range{chars[j], chars[j]};
      if (j + 2 < chars.size() && chars[j + 1] == U'-' && chars[j + 2] != U']') {
        range.last = chars[j + 2];
        j += 2;
        if (range.last < range.first) {
          return std::unexpected(
              GlobError{"invalid range in character set of \"" + glob.text_ + "\""});
        }
      }
      set.set.push_back(range);
    }
    if (!closed) {
      return std::unexpected(GlobError{"unclosed character set in \"" + glob.text_ + "\""});
    }
    glob.tokens_.push_back(std::move(set));
    i = j;
  }
  return glob;
}

bool GlobPattern::token_matches(const Token& token, char32_t c) const {
  switch (token.kind) {
    case Token::Kind::kLiteral:
      return same_char(token.literal, c);
    case Token::Kind::kAnyOne:
      return true;
    case Token::Kind::kSet: {
      bool in = false;
      for (const Range& r : token.set) {
        if ((c >= r.first && c <= r.last) || (r.first == r.last && same_char(r.first, c))) {
          in = true;
          break;
        }
      }
      return in != token.negated;
    }
    case Token::Kind::kAnyRun:
      break;
  }
  return false;
}

bool GlobPattern::matches(std::string_view text) const {
  const std::u32string chars = decode(text);
  // Greedy matching that, on a mismatch, lets the most recent star take one
  // more character. One backtrack point suffices because a later star can
  // absorb whatever an earlier one would have.
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t star = tokens_.size();
  std::size_t star_text = 0;
  while (t < chars.size()) {
    if (p < tokens_.size() && tokens_[p].kind == Token::Kind::kAnyRun) {
      star = p++;
      star_text = t;
      continue;
    }
    if (p < tokens_.size() && token_matches(tokens_[p], chars[t])) {
      ++p;
      ++t;
      continue;
    }
    if (star == tokens_.size()) return false;
    p = star + 1;
    t = ++star_text;
  }
  while (p < tokens_.size() && tokens_[p].kind == Token::Kind::kAnyRun) ++p;
  return p == tokens_.size();
}

}  // namespace orvek::platform::shell::acl
