/*
 * Walks a regular expression once from left to right and refuses the first construct outside the
 * accepted subset, with its offset in the message. SubsetChecker::run looks at the current
 * character and hands braces, escapes and classes to helpers that share the cursor i_. A helper
 * that succeeds leaves the cursor just after what it consumed, and run carries on from there. The
 * text is only checked, not rewritten or compiled, and the cursor is not reset, so a checker
 * serves for one run.
 */
#include "platform/url/regexp_subset.h"

#include <string>

#include "platform/url/percent_encode.h"

namespace orvek::platform::url::pattern {
namespace {

constexpr std::string_view kSyntaxCharacters = "^$\\.*+?()[]{}|/";

PatternError refused(std::string_view regexp, std::size_t at, std::string_view why) {
  return PatternError{"unsupported regular expression \"" + std::string(regexp) + "\" at offset " +
                      std::to_string(at) + ": " + std::string(why)};
}

class SubsetChecker {
 public:
  explicit SubsetChecker(std::string_view re) : re_(re) {}

  std::expected<void, PatternError> run() {
    // Groups opened and not yet closed. It must not drop below zero on the way and must be zero at
    // the end, which refuses both "a)" and "(?:a".
    int depth = 0;
    // Whether a quantifier may come next. It is false at the start, after "(", "|", "^" or "$",
    // and after a quantifier, so "*a" and "a**" are both refused.
    bool can_quantify = false;
    while (i_ < re_.size()) {
      char c = re_[i_];
      if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) {
        return fail("only printable ASCII is supported");
      }
      switch (c) {
        case '(': {
          // A plain "(" would add a capture of its own, and CompiledComponent::exec pairs capture
          // i + 1 with name i, so the later names would get the wrong text. At the end of the text
          // substr returns fewer characters and the comparison fails.
          if (re_.substr(i_, 3) != "(?:" && re_.substr(i_, 3) != "(?=" &&
              re_.substr(i_, 3) != "(?!") {
            return fail("only (?:...), (?=...) and (?!...) groups are supported");
          }
          i_ += 3;
          ++depth;
          can_quantify = false;
          continue;
        }
        case ')':
          if (depth == 0) return fail("unbalanced \")\"");
          --depth;
          ++i_;
          can_quantify = true;
          continue;
        case '|':
        case '^':
        case '$':
          ++i_;
          can_quantify = false;
          continue;
        case '*':
        case '+':
        case '?':
          if (!can_quantify) return fail("nothing to repeat");
          ++i_;
          // Takes the "?" of a lazy quantifier here, since can_quantify is then false and "a+?"
          // would otherwise be refused at the "?".
          if (i_ < re_.size() && re_[i_] == '?') ++i_;
          can_quantify = false;
          continue;
        case '{': {
          if (!can_quantify) return fail("nothing to repeat");
          if (auto r = quantifier_braces(); !r) return r;
          can_quantify = false;
          continue;
        }
        case '}':
        case ']':
          return fail("lone brace or bracket");
        case '[':
          if (auto r = character_class(); !r) return r;
          can_quantify = true;
          continue;
        case '\\': {
          if (auto r = escape(false); !r) return r;
          // \b and \B are assertions; the rest match a character.
          char e = re_[i_ - 1];
          can_quantify = !(e == 'b' || e == 'B');
          continue;
        }
        default:
          ++i_;
          can_quantify = true;
          continue;
      }
    }
    if (depth != 0) return fail("unbalanced \"(\"");
    return {};
  }

 private:
  std::unexpected<PatternError> fail(std::string_view why) const {
    return std::unexpected(refused(re_, i_, why));
  }

  std::expected<void, PatternError> quantifier_braces() {
    // {n}, {n,} or {n,m}, optionally lazy.
    std::size_t j = i_ + 1;
    // Only j moves during the scan, so a failure still reports the offset of the "{".
    auto digits = [&] {
      std::size_t start = j;
      while (j < re_.size() && is_ascii_digit(re_[j])) ++j;
      return j > start;
    };
    if (!digits()) return fail("malformed {} quantifier");
    if (j < re_.size() && re_[j] == ',') {
      ++j;
      // The result is ignored because the upper bound may be missing: "{2,}" is accepted, while
      // "{,3}" already failed at the first call.
      digits();
    }
    if (j >= re_.size() || re_[j] != '}') return fail("malformed {} quantifier");
    i_ = j + 1;
    if (i_ < re_.size() && re_[i_] == '?') ++i_;
    return {};
  }

  // An escape at i_; inside a class "-" may be escaped, "\b" may not.
  std::expected<void, PatternError> escape(bool in_class) {
    if (i_ + 1 >= re_.size()) return fail("trailing \"\\\"");
    char e = re_[i_ + 1];
    if (std::string_view("dDwWsStnrfv").find(e) != std::string_view::npos ||
        kSyntaxCharacters.find(e) != std::string_view::npos || (in_class && e == '-') ||
        (!in_class && (e == 'b' || e == 'B'))) {
      i_ += 2;
      return {};
    }
    // The first digit must be below 8, which keeps the value within ASCII: "\x7F" passes and
    // "\x80" is refused.
    if (e == 'x' && i_ + 3 < re_.size() && is_ascii_hex_digit(re_[i_ + 2]) &&
        is_ascii_hex_digit(re_[i_ + 3]) && hex_value(re_[i_ + 2]) < 8) {
      i_ += 4;
      return {};
    }
    return fail("unsupported escape");
  }

  std::expected<void, PatternError> character_class() {
    ++i_;
    if (i_ < re_.size() && re_[i_] == '^') ++i_;
    // Checked only here, because further on a "]" closes the class.
    if (i_ < re_.size() && re_[i_] == ']') return fail("empty character class");
    bool previous_is_class_escape = false;
    bool after_range_dash = false;
    while (i_ < re_.size() && re_[i_] != ']') {
      char c = re_[i_];
      if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) {
        return fail("only printable ASCII is supported");
      }
      if (c == '[') return fail("\"[\" inside a class must be escaped");
      bool class_escape = false;
      if (c == '\\') {
        if (auto r = escape(true); !r) return r;
        char e = re_[i_ - 1];
        // The backslash test tells "\d" from "\x4d", which also ends in "d" but stands for one
        // character and may be the end of a range.
        class_escape = std::string_view("dDwWsS").find(e) != std::string_view::npos &&
                       re_[i_ - 2] == '\\';
      } else if (c == '-' && i_ + 1 < re_.size() && re_[i_ + 1] != ']' && i_ > 0 &&
                 re_[i_ - 1] != '[' && re_[i_ - 1] != '^') {
        // A range: neither end may be a class escape such as \d.
        if (previous_is_class_escape) return fail("class escape in a range");
        // A dash right after the opening or right before "]" is a literal and does not get here,
        // as in "[-a]" and "[a-]".
        ++i_;
        after_range_dash = true;
        continue;
      } else {
        ++i_;
      }
      // Catches the right end of a range, as in "[a-\d]"; the check at the dash catches the left
      // end, as in "[\d-a]".
      if (after_range_dash && class_escape) return fail("class escape in a range");
      after_range_dash = false;
      previous_is_class_escape = class_escape;
    }
    if (i_ >= re_.size()) return fail("unterminated character class");
    ++i_;
    return {};
  }

  std::string_view re_;
  std::size_t i_ = 0;
};

}  // namespace

std::expected<void, PatternError> check_regexp_subset(std::string_view regexp) {
  return SubsetChecker(regexp).run();
}

}  // namespace orvek::platform::url::pattern
