// URLPattern "Parsing pattern strings" and the regular expression and
// pattern string generators.
#include <algorithm>

#include "platform/url/pattern_parts.h"

namespace orvek::platform::url::pattern {
namespace {

// add_part turns a hand-written (.*) group into kFullWildcard by comparing with this text, and
// both generators write it back.
constexpr std::string_view kFullWildcardRegexp = ".*";

// With "/" as delimiter this gives [^\/]+?, the shortest run of one or more characters without a
// slash. add_part compares user regexps with this text and the generators rebuild it, so parsing
// and generating need the same options.
std::string segment_wildcard_regexp(const Options& options) {
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

std::string_view modifier_string(Modifier m) {
  switch (m) {
    case Modifier::kNone:
      return "";
    case Modifier::kOptional:
      return "?";
    case Modifier::kZeroOrMore:
      return "*";
    case Modifier::kOneOrMore:
      return "+";
  }
  return "";
}

// Empty text yields 0, which is_valid_name_code_point rejects, so an empty neighbour or suffix
// calls for no braces or backslash in generate_pattern_string.
char32_t first_code_point(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return c;
  std::size_t n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
  char32_t cp = n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k <= n && k < s.size(); ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
  }
  return cp;
}

// Walks the token list once with a single cursor. Plain text gathers in pending_ and becomes one
// fixed-text part when a group or the end is reached, which keeps parts_ in pattern order. An
// instance is spent after run().
class PatternParser {
 public:
  PatternParser(std::vector<Token> tokens, const Options& options, const EncodingCallback& encode)
      : tokens_(std::move(tokens)),
        options_(options),
        encode_(encode),
        segment_wildcard_(segment_wildcard_regexp(options)) {}

  std::expected<std::vector<Part>, PatternError> run();

 private:
  // On a mismatch the cursor stays put, so callers can try one type after another. The pointer
  // refers into tokens_, which is not changed after construction, so it stays valid while later
  // tokens are consumed.
  const Token* try_consume(TokenType type) {
    if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }
  const Token* try_consume_modifier() {
    if (auto* t = try_consume(TokenType::kOtherModifier)) return t;
    return try_consume(TokenType::kAsterisk);
  }
  const Token* try_consume_regexp_or_wildcard(const Token* name) {
    const Token* t = try_consume(TokenType::kRegexp);
    // After a name, "*" is left for try_consume_modifier: ":id*" is a repeated name, while a lone
    // "*" is a wildcard.
    if (name == nullptr && t == nullptr) t = try_consume(TokenType::kAsterisk);
    return t;
  }
  std::expected<void, PatternError> consume_required(TokenType type) {
    if (try_consume(type) == nullptr) {
      std::size_t at = index_ < tokens_.size() ? tokens_[index_].index : 0;
      return std::unexpected(PatternError{"unexpected token at offset " + std::to_string(at)});
    }
    return {};
  }
  std::string consume_text() {
    std::string result;
    while (true) {
      const Token* t = try_consume(TokenType::kChar);
      if (t == nullptr) t = try_consume(TokenType::kEscapedChar);
      if (t == nullptr) break;
      result += t->value;
    }
    return result;
  }
  // maybe add a part from the pending fixed value
  std::expected<void, PatternError> flush_pending() {
    // The run is encoded in one call, so the callback sees "abc" whole. With nothing pending, no
    // empty part is made.
    if (pending_.empty()) return {};
    auto encoded = encode_(pending_);
    if (!encoded) return std::unexpected(encoded.error());
    pending_.clear();
    parts_.push_back({PartType::kFixedText, std::move(*encoded), Modifier::kNone, {}, {}, {}});
    return {};
  }
  std::expected<void, PatternError> add_part(std::string prefix, const Token* name_token,
                                             const Token* regexp_or_wildcard, std::string suffix,
                                             const Token* modifier_token);

  std::vector<Token> tokens_;
  // Options and callback are held by reference, so both must outlive the parser;
  // parse_pattern_string builds and runs it within one expression.
  const Options& options_;
  const EncodingCallback& encode_;
  std::string segment_wildcard_;
  std::vector<Part> parts_;
  std::string pending_;
  std::size_t index_ = 0;
  int next_numeric_name_ = 0;
};

// add a part
std::expected<void, PatternError> PatternParser::add_part(std::string prefix,
                                                          const Token* name_token,
                                                          const Token* regexp_or_wildcard,
                                                          std::string suffix,
                                                          const Token* modifier_token) {
  // 1-2.
  Modifier modifier = Modifier::kNone;
  if (modifier_token != nullptr) {
    modifier = modifier_token->value == "?"   ? Modifier::kOptional
               : modifier_token->value == "*" ? Modifier::kZeroOrMore
                                              : Modifier::kOneOrMore;
  }
  // 3. Plain text joins the pending fixed value.
  if (name_token == nullptr && regexp_or_wildcard == nullptr && modifier == Modifier::kNone) {
    // Braces without a modifier vanish: "a{b}c" ends up as one fixed part "abc". The suffix is
    // empty here, because with no name or wildcard in between the first consume_text takes all the
    // text.
    pending_ += prefix;
    return {};
  }
  // 4.
  if (auto r = flush_pending(); !r) return r;
  // 5. A group of fixed text with a modifier.
  if (name_token == nullptr && regexp_or_wildcard == nullptr) {
    if (prefix.empty()) return {};
    auto encoded = encode_(prefix);
    if (!encoded) return std::unexpected(encoded.error());
    parts_.push_back({PartType::kFixedText, std::move(*encoded), modifier, {}, {}, {}});
    return {};
  }
  // 6-9.
  std::string regexp_value;
  if (regexp_or_wildcard == nullptr) {
    regexp_value = segment_wildcard_;
  } else if (regexp_or_wildcard->type == TokenType::kAsterisk) {
    regexp_value = kFullWildcardRegexp;
  } else {
    regexp_value = regexp_or_wildcard->value;
  }
  // 10-12.
  PartType type = PartType::kRegexp;
  // The comparison is on text, so with "/" as delimiter a written ([^\/]+?) becomes the same type
  // of part as a bare name. The value is cleared because the generators rebuild it from the type.
  if (regexp_value == segment_wildcard_) {
    type = PartType::kSegmentWildcard;
    regexp_value.clear();
  } else if (regexp_value == kFullWildcardRegexp) {
    type = PartType::kFullWildcard;
    regexp_value.clear();
  }
  // 13-15.
  std::string name;
  if (name_token != nullptr) {
    name = name_token->value;
  } else {
    name = std::to_string(next_numeric_name_++);
  }
  // 16. Names are unique.
  for (const Part& p : parts_) {
    if (p.type != PartType::kFixedText && p.name == name) {
      return std::unexpected(PatternError{"duplicate group name \"" + name + "\""});
    }
  }
  // 17-19.
  auto encoded_prefix = encode_(prefix);
  // The callback also runs on an empty prefix or suffix, so it has to accept empty input or a
  // plain ":id" would fail.
  if (!encoded_prefix) return std::unexpected(encoded_prefix.error());
  auto encoded_suffix = encode_(suffix);
  if (!encoded_suffix) return std::unexpected(encoded_suffix.error());
  parts_.push_back({type, std::move(regexp_value), modifier, std::move(name),
                    std::move(*encoded_prefix), std::move(*encoded_suffix)});
  return {};
}

std::expected<std::vector<Part>, PatternError> PatternParser::run() {
  // 5. Walk the tokens.
  while (index_ < tokens_.size()) {
    // 5.1-5.3.
    const Token* char_token = try_consume(TokenType::kChar);
    const Token* name_token = try_consume(TokenType::kName);
    const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
    // 5.4. A group without braces.
    if (name_token != nullptr || regexp_or_wildcard != nullptr) {
      std::string prefix = char_token != nullptr ? char_token->value : std::string();
      // Only the configured prefix character attaches to the group. With "/" as prefix, "/:id"
      // gets prefix "/", while in "a:id" the "a" joins the fixed text. An escaped "\/" is not a
      // kChar token, so it stays fixed text.
      if (!prefix.empty() && prefix != options_.prefix) {
        pending_ += prefix;
        prefix.clear();
      }
      if (auto r = flush_pending(); !r) return std::unexpected(r.error());
      const Token* modifier_token = try_consume_modifier();
      if (auto r = add_part(std::move(prefix), name_token, regexp_or_wildcard, {}, modifier_token);
          !r) {
        return std::unexpected(r.error());
      }
      continue;
    }
    // 5.5-5.6. Fixed text.
    const Token* fixed_token = char_token;
    if (fixed_token == nullptr) fixed_token = try_consume(TokenType::kEscapedChar);
    if (fixed_token != nullptr) {
      pending_ += fixed_token->value;
      continue;
    }
    // 5.7-5.8. A group in braces.
    if (try_consume(TokenType::kOpen) != nullptr) {
      // Inside braces any text may be prefix or suffix: "{v:id.x}?" gives prefix "v", name "id",
      // suffix ".x" and an optional modifier.
      std::string prefix = consume_text();
      const Token* inner_name = try_consume(TokenType::kName);
      const Token* inner_regexp = try_consume_regexp_or_wildcard(inner_name);
      std::string suffix = consume_text();
      // A second group or a nested "{" before the closing brace is an error here.
      if (auto r = consume_required(TokenType::kClose); !r) return std::unexpected(r.error());
      const Token* modifier_token = try_consume_modifier();
      if (auto r = add_part(std::move(prefix), inner_name, inner_regexp, std::move(suffix),
                            modifier_token);
          !r) {
        return std::unexpected(r.error());
      }
      continue;
    }
    // 5.9-5.10.
    if (auto r = flush_pending(); !r) return std::unexpected(r.error());
    // A stray "}", "+" or "?" fails here. Consuming kEnd moves the cursor past the last token,
    // which ends the loop.
    if (auto r = consume_required(TokenType::kEnd); !r) return std::unexpected(r.error());
  }
  return std::move(parts_);
}

}  // namespace

// Working bytewise is enough for UTF-8: the listed characters are ASCII, and the bytes of longer
// sequences are 0x80 or above.
std::string escape_regexp_string(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (char c : input) {
    if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string escape_pattern_string(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (char c : input) {
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// parse a pattern string
std::expected<std::vector<Part>, PatternError> parse_pattern_string(
    std::string_view input, const Options& options, const EncodingCallback& encode) {
  auto tokens = tokenize(input, TokenizePolicy::kStrict);
  if (!tokens) return std::unexpected(tokens.error());
  return PatternParser(std::move(*tokens), options, encode).run();
}

// generate a regular expression and name list
RegexpAndNames generate_regexp_and_names(const std::vector<Part>& parts, const Options& options) {
  // The names follow the order of the capturing groups written below: each part other than fixed
  // text adds one name and one group of its own. "^" and "$" make the expression cover the whole
  // input.
  RegexpAndNames out;
  std::string& result = out.regexp;
  // 1.
  result = "^";
  // 3.
  for (const Part& part : parts) {
    // 3.1.
    if (part.type == PartType::kFixedText) {
      if (part.modifier == Modifier::kNone) {
        result += escape_regexp_string(part.value);
      } else {
        // The group makes the modifier cover the whole text: "ab" with "?" becomes (?:ab)?, not
        // ab?.
        result += "(?:" + escape_regexp_string(part.value) + ")";
        result += modifier_string(part.modifier);
      }
      continue;
    }
    // 3.3.
    out.names.push_back(part.name);
    // 3.4-3.6.
    std::string regexp_value = part.value;
    if (part.type == PartType::kSegmentWildcard) {
      regexp_value = segment_wildcard_regexp(options);
    } else if (part.type == PartType::kFullWildcard) {
      regexp_value = kFullWildcardRegexp;
    }
    // A part that matches at most once can have its capture directly around the value; a repeated
    // one needs it around the whole repetition. For "/:p+" the last branch writes
    // (?:\/((?:R)(?:\/(?:R))*)), R being the segment wildcard, so "/a/b" captures "a/b", without
    // the first slash.
    const bool single = part.modifier == Modifier::kNone || part.modifier == Modifier::kOptional;
    // 3.7.
    if (part.prefix.empty() && part.suffix.empty()) {
      if (single) {
        result += "(" + regexp_value + ")";
        result += modifier_string(part.modifier);
      } else {
        // A quantifier on the capture itself would keep only the last repetition, so it goes on an
        // inner non-capturing group.
        result += "((?:" + regexp_value + ")";
        result += modifier_string(part.modifier);
        result += ")";
      }
      continue;
    }
    // 3.8.
    if (single) {
      // Prefix and suffix sit outside the capture but under the modifier: "/:id?" gives
      // (?:\/([^\/]+?))?, so the slash is optional together with the value.
      result += "(?:" + escape_regexp_string(part.prefix) + "(" + regexp_value + ")" +
                escape_regexp_string(part.suffix) + ")";
      result += modifier_string(part.modifier);
      continue;
    }
    // 3.11.
    result += "(?:" + escape_regexp_string(part.prefix) + "((?:" + regexp_value + ")(?:" +
              escape_regexp_string(part.suffix) + escape_regexp_string(part.prefix) + "(?:" +
              regexp_value + "))*)" + escape_regexp_string(part.suffix) + ")";
    // 3.12.
    if (part.modifier == Modifier::kZeroOrMore) result += "?";
  }
  // 4.
  result += "$";
  return out;
}

// generate a pattern string
std::string generate_pattern_string(const std::vector<Part>& parts, const Options& options) {
  std::string result;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    // 3.1-3.3.
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    // 3.4.
    if (part.type == PartType::kFixedText) {
      if (part.modifier == Modifier::kNone) {
        result += escape_pattern_string(part.value);
      } else {
        result += "{" + escape_pattern_string(part.value) + "}";
        result += modifier_string(part.modifier);
      }
      continue;
    }
    // 3.5.
    const bool custom_name = !(part.name[0] >= '0' && part.name[0] <= '9');
    // 3.6.
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // 3.7. A following name or text could run into this segment wildcard.
    if (!needs_grouping && custom_name && part.type == PartType::kSegmentWildcard &&
        part.modifier == Modifier::kNone && next != nullptr && next->prefix.empty() &&
        next->suffix.empty()) {
      if (next->type == PartType::kFixedText) {
        // "{:id}x" needs its braces, as ":idx" would be read as one longer name.
        if (is_valid_name_code_point(first_code_point(next->value), false)) needs_grouping = true;
      } else if (next->name[0] >= '0' && next->name[0] <= '9') {
        // An unnamed group next to a name would be taken as that name's own regexp: ":id(a)" is
        // one group, "{:id}(a)" two.
        needs_grouping = true;
      }
    }
    // 3.8.
    if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
        previous->type == PartType::kFixedText && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.back() == options.prefix[0]) {
      // With "/" as prefix, fixed text "/" followed by ":id" is written "/{:id}"; otherwise the
      // slash would be parsed as the prefix of the group.
      needs_grouping = true;
    }
    // 3.10-3.12.
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    // 3.13-3.15.
    if (part.type == PartType::kRegexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::kSegmentWildcard && !custom_name) {
      // An unnamed segment wildcard has no short form; add_part recognises the written-out
      // expression and restores the type.
      result += "(" + segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::kFullWildcard) {
      // A "*" directly after an unmodified group would read as its modifier, so there the wildcard
      // is spelled (.*), as in "{:a}(.*)". A named one takes that form too, as ":a(.*)".
      if (!custom_name &&
          (previous == nullptr || previous->type == PartType::kFixedText ||
           previous->modifier != Modifier::kNone || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(";
        result += kFullWildcardRegexp;
        result += ")";
      }
    }
    // 3.16. Keep a following name character out of the name.
    if (part.type == PartType::kSegmentWildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(first_code_point(part.suffix), false)) {
      // For name "id" and suffix "x" this writes "{:id\x}"; the backslash ends the name without
      // changing the text.
      result += "\\";
    }
    // 3.17-3.19.
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    result += modifier_string(part.modifier);
  }
  return result;
}

}  // namespace orvek::platform::url::pattern
