// The URLPattern standard's tokenizer, pattern-string parser and the two
// generators (regular expression, pattern string) over the parsed parts.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url/url_pattern.h"

namespace orvek::platform::url::pattern {

enum class TokenType {
  kOpen,
  kClose,
  kRegexp,
  kName,
  kChar,
  kEscapedChar,
  kOtherModifier,
  kAsterisk,
  kEnd,
  kInvalidChar,
};

struct Token {
  TokenType type;
  std::size_t index;  // byte offset in the input
  std::string value;
};

enum class TokenizePolicy { kStrict, kLenient };

std::expected<std::vector<Token>, PatternError> tokenize(std::string_view input,
                                                         TokenizePolicy policy);

enum class PartType { kFixedText, kRegexp, kSegmentWildcard, kFullWildcard };
enum class Modifier { kNone, kOptional, kZeroOrMore, kOneOrMore };

struct Part {
  PartType type;
  std::string value;
  Modifier modifier = Modifier::kNone;
  std::string name;
  std::string prefix;
  std::string suffix;
};

struct Options {
  std::string delimiter;  // the delimiter code point, or empty
  std::string prefix;     // the prefix code point, or empty
};

using EncodingCallback = std::function<std::expected<std::string, PatternError>(std::string_view)>;

std::expected<std::vector<Part>, PatternError> parse_pattern_string(
    std::string_view input, const Options& options, const EncodingCallback& encode);

struct RegexpAndNames {
  std::string regexp;
  std::vector<std::string> names;
};
RegexpAndNames generate_regexp_and_names(const std::vector<Part>& parts, const Options& options);
std::string generate_pattern_string(const std::vector<Part>& parts, const Options& options);

std::string escape_regexp_string(std::string_view input);
std::string escape_pattern_string(std::string_view input);

bool is_valid_name_code_point(char32_t c, bool first);

}  // namespace orvek::platform::url::pattern
