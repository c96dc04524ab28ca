/*
 * Runs tables of pattern and label pairs through GlobPattern, which is compiled first and then
 * matched against a whole label. The shared check() covers patterns that must compile; the last
 * test covers character sets that must be refused with an error.
 */
#include "platform/shell/acl/glob.h"

#include <gtest/gtest.h>

#include <span>
#include <string_view>

namespace orvek::platform::shell::acl {
namespace {

struct MatchCase {
  std::string_view pattern;
  std::string_view label;
  bool matches;
};

// The window patterns of the application and the labels around their edges.
constexpr MatchCase kWindowPatterns[] = {
    {"main", "main", true},
    {"main", "Main", false},
    {"main", "mainx", false},
    {"main", "xmain", false},
    {"main", "", false},
    {"orvek-muldra-*", "orvek-muldra-", true},
    {"orvek-muldra-*", "orvek-muldra-x", true},
    {"orvek-muldra-*", "orvek-muldra-a/b", true},
    {"orvek-muldra-*", "orvek-muldr", false},
    {"orvek-muldra-*", "orvek-muldra", false},
    {"orvek-muldra-*", "Orvek-muldra-x", false},
    {"private-*", "private-", true},
    {"private-*", "private-a", true},
    {"private-*", "private", false},
    {"private-*", "xprivate-a", false},
};

// The rest of the glob language.
constexpr MatchCase kGlobRules[] = {
    {"*", "", true},
    {"*", "anything/at\\all", true},
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "abcbc", true},
    {"a*b*c", "aXbY", false},
    {"*x", "xxxx", true},
    {"**", "", true},
    {"?", "a", true},
    {"?", "", false},
    {"?", "ab", false},
    {"?", "\xc3\xa9", true},  // one character, two bytes
    {"a?c", "abc", true},
    {"[abc]", "b", true},
    {"[abc]", "d", false},
    {"[!abc]", "d", true},
    {"[!abc]", "a", false},
    {"[a-c]x", "bx", true},
    {"[a-c]x", "dx", false},
    {"[]]", "]", true},
    {"[!]]", "a", true},
    {"[-a]", "-", true},
    {"w[0-9]*", "w1-left", true},
    // The slash and the backslash stand for each other, in both directions.
    {"a/b", "a\\b", true},
    {"a\\b", "a/b", true},
    {"a/b", "a/b", true},
    {"[/]", "\\", true},
    {"a/b", "a|b", false},
};

// Compiles each pattern afresh and compares the verdict with the table. A pattern that fails to
// compile ends the run, because the fatal assertion returns from this function, so later rows go
// unchecked.
void check(std::span<const MatchCase> cases) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "pattern \"" << c.pattern << "\" label \"" << c.label << "\"");
    auto glob = GlobPattern::compile(c.pattern);
    ASSERT_TRUE(glob.has_value()) << glob.error().message;
    EXPECT_EQ(glob->matches(c.label), c.matches);
  }
}

TEST(GlobPatternTest, WindowPatternsMatchWholeLabelsCaseSensitively) { check(kWindowPatterns); }

// The row "a*b*c" with "abcbc" needs a star that can grow: the first matches nothing, and the
// second has to take "cb" so that the final "c" lands on the end of the label.
TEST(GlobPatternTest, WildcardsSetsAndSeparators) { check(kGlobRules); }

TEST(GlobPatternTest, MalformedSetsDoNotCompile) {
  // Four sets lack their closing bracket, one of them after plain text, and "[z-a]" is a range
  // that runs backwards. By contrast "[]]" compiles above, since a bracket in first place is a
  // member of the set.
  for (std::string_view pattern : {"[abc", "[", "[!", "[z-a]", "main["}) {
    SCOPED_TRACE(pattern);
    auto glob = GlobPattern::compile(pattern);
    ASSERT_FALSE(glob.has_value());
    EXPECT_NE(glob.error().message.find(pattern), std::string::npos);
  }
}

}  // namespace
}  // namespace orvek::platform::shell::acl
