// URLPattern "Tokenizing".
#include <unicode/uchar.h>

#include "platform/url/pattern_parts.h"

namespace orvek::platform::url::pattern {
namespace {

// Decodes the code point at `i` of well-formed UTF-8 and says where the next
// one starts. A malformed byte stands for itself.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& next) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // Here n is the number of bytes after the lead byte. The bytes C3 A9 give n = 1 and (0x03 << 6)
  // | 0x29 = 0xE9.
  std::size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
  // A sequence cut off by the end of the input falls back to its first byte alone, so the loop
  // below stays inside the text.
  if (n != 0 && i + n >= s.size()) n = 0;
  char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k <= n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  next = i + n + 1;
  return cp;
}

// Cuts the input into tokens in one pass. index_ is where the current token starts and next_index_
// is the lookahead. Only add_token moves index_, and each branch of run() ends in a token or an
// error, so the loop advances.
class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  std::expected<std::vector<Token>, PatternError> run();

 private:
  // seek and get the next code point
  void seek_and_get_next(std::size_t index) {
    next_index_ = index;
    get_next();
  }
  void get_next() { code_point_ = decode_at(input_, next_index_, next_index_); }
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                 std::size_t value_length) {
    // The token's index is its start in the pattern, including any ":" or "\", while the value can
    // begin later: ":id" at offset 0 has index 0 and value "id".
    tokens_.push_back({type, index_, std::string(input_.substr(value_position, value_length))});
    index_ = next_position;
  }
  void add_token_default_length(TokenType type, std::size_t next_position,
                                std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }
  void add_token_default(TokenType type) { add_token_default_length(type, next_index_, index_); }
  // process a tokenizing error
  std::expected<void, PatternError> error(std::size_t next_position, std::size_t value_position) {
    // Strict stops at the first problem. Lenient records a kInvalidChar token and resumes at
    // next_position, so callers go back to the main loop after it.
    if (policy_ == TokenizePolicy::kStrict) {
      return std::unexpected(PatternError{"invalid pattern at offset " +
                                          std::to_string(value_position) + ": \"" +
                                          std::string(input_) + "\""});
    }
    add_token_default_length(TokenType::kInvalidChar, next_position, value_position);
    return {};
  }

  std::string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t code_point_ = 0;
};

std::expected<std::vector<Token>, PatternError> Tokenizer::run() {
  // 5. Walk the input one code point at a time.
  while (index_ < input_.size()) {
    seek_and_get_next(index_);
    // 5.3. The full wildcard.
    if (code_point_ == '*') {
      add_token_default(TokenType::kAsterisk);
      continue;
    }
    // 5.4. Modifiers other than "*".
    if (code_point_ == '+' || code_point_ == '?') {
      add_token_default(TokenType::kOtherModifier);
      continue;
    }
    // 5.5. An escaped character.
    if (code_point_ == '\\') {
      // A final backslash has nothing to escape, and get_next would read past the end.
      if (index_ == input_.size() - 1) {
        if (auto r = error(next_index_, index_); !r) return std::unexpected(r.error());
        continue;
      }
      std::size_t escaped_index = next_index_;
      get_next();
      add_token(TokenType::kEscapedChar, next_index_, escaped_index, next_index_ - escaped_index);
      continue;
    }
    // 5.6-5.7. Groups.
    if (code_point_ == '{') {
      add_token_default(TokenType::kOpen);
      continue;
    }
    if (code_point_ == '}') {
      add_token_default(TokenType::kClose);
      continue;
    }
    // 5.8. A named group.
    if (code_point_ == ':') {
      std::size_t name_position = next_index_;
      std::size_t name_start = name_position;
      // name_position moves only past accepted code points, so in ":id/" it stops at 3 although
      // next_index_ is already 4. The token is "id" and the walk resumes at the slash.
      while (name_position < input_.size()) {
        seek_and_get_next(name_position);
        if (!is_valid_name_code_point(code_point_, name_position == name_start)) break;
        name_position = next_index_;
      }
      if (name_position <= name_start) {
        if (auto r = error(name_start, index_); !r) return std::unexpected(r.error());
        continue;
      }
      add_token(TokenType::kName, name_position, name_start, name_position - name_start);
      continue;
    }
    // 5.9. A regular expression group.
    if (code_point_ == '(') {
      int depth = 1;
      std::size_t regexp_position = next_index_;
      std::size_t regexp_start = regexp_position;
      // A continue in the inner loop would not reach the outer one, so the flag carries the error
      // out. Each lenient error here turns just the "(" into an invalid token, and the walk
      // resumes right after it.
      bool failed = false;
      while (regexp_position < input_.size()) {
        seek_and_get_next(regexp_position);
        if (code_point_ >= 0x80) {
          if (auto r = error(regexp_start, index_); !r) return std::unexpected(r.error());
          failed = true;
          break;
        }
        // generate_regexp_and_names puts the value in its own parentheses, so a leading "?" would
        // turn the capture into another kind of group and upset the match between captures and
        // names.
        if (regexp_position == regexp_start && code_point_ == '?') {
          if (auto r = error(regexp_start, index_); !r) return std::unexpected(r.error());
          failed = true;
          break;
        }
        if (code_point_ == '\\') {
          if (regexp_position == input_.size() - 1) {
            if (auto r = error(regexp_start, index_); !r) return std::unexpected(r.error());
            failed = true;
            break;
          }
          // The escaped character is skipped together with its backslash, so "\)" does not close
          // the group and "\(" does not open one.
          get_next();
          if (code_point_ >= 0x80) {
            if (auto r = error(regexp_start, index_); !r) return std::unexpected(r.error());
            failed = true;
            break;
          }
          regexp_position = next_index_;
          continue;
        }
        if (code_point_ == ')') {
          --depth;
          if (depth == 0) {
            regexp_position = next_index_;
            break;
          }
        } else if (code_point_ == '(') {
          // Only non-capturing groups and assertions may nest.
          ++depth;
          if (regexp_position == input_.size() - 1) {
            if (auto r = error(regexp_start, index_); !r) return std::unexpected(r.error());
            failed = true;
            break;
          }
          std::size_t temporary_position = next_index_;
          get_next();
          // A plain nested "(" would add a capture that has no entry in the names list.
          if (code_point_ != '?') {
            if (auto r = error(regexp_start, index_); !r) return std::unexpected(r.error());
            failed = true;
            break;
          }
          next_index_ = temporary_position;
        }
        regexp_position = next_index_;
      }
      if (failed) continue;
      if (depth != 0) {
        if (auto r = error(regexp_start, index_); !r) return std::unexpected(r.error());
        continue;
      }
      // Minus one drops the closing parenthesis: for "(\d+)" the start is 1 and the position 5, so
      // the length is 3. For "()" it is 0, which is an error.
      std::size_t regexp_length = regexp_position - regexp_start - 1;
      if (regexp_length == 0) {
        if (auto r = error(regexp_start, index_); !r) return std::unexpected(r.error());
        continue;
      }
      add_token(TokenType::kRegexp, regexp_position, regexp_start, regexp_length);
      continue;
    }
    // 5.10.
    add_token_default(TokenType::kChar);
  }
  // 6.
  add_token_default_length(TokenType::kEnd, index_, index_);
  // The last token is kEnd with an empty value and the input's length as index, so even an empty
  // pattern yields one token. The move empties tokens_, so run() is for one call.
  return std::move(tokens_);
}

}  // namespace

// is a valid name code point
bool is_valid_name_code_point(char32_t c, bool first) {
  if (c == '$' || c == '_') return true;
  if (c < 0x80) {
    char a = static_cast<char>(c);
    bool alpha = (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z');
    // A digit is accepted only after the first position; generate_pattern_string relies on this to
    // tell written names from numbered ones.
    return first ? alpha : alpha || (a >= '0' && a <= '9');
  }
  if (!first && (c == 0x200C || c == 0x200D)) return true;
  return u_hasBinaryProperty(static_cast<UChar32>(c), first ? UCHAR_ID_START : UCHAR_ID_CONTINUE);
}

std::expected<std::vector<Token>, PatternError> tokenize(std::string_view input,
                                                         TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace orvek::platform::url::pattern
