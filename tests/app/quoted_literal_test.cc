/*
 * Pins down the literal that quoted_literal produces, surrounding double quotes included.
 * Printable characters stay as they are, a few characters have short escapes, and the remaining
 * unprintable ones, as well as combining marks, become a braced code point in lower-case hex
 * without leading zeros.
 */
#include "src/quoted_literal.h"

#include <gtest/gtest.h>

#include <string>

namespace orvek::app {
namespace {

struct Case {
  std::string input;
  std::string expected;
  const char* why;
};

TEST(QuotedLiteral, EscapesByTheRule) {
  // Inputs with a NUL are built with an explicit length, because a plain literal would be cut at
  // the first NUL. The NUL followed by "1" is written as two adjacent literals, since in one
  // literal the compiler would read both as a single octal escape.
  const Case cases[] = {
      {"", "\"\"", "empty text is the empty literal"},
      {"https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13",
       "\"https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13\"", "plain address"},
      {"a\"b\\c", "\"a\\\"b\\\\c\"", "quote and backslash"},
      {"\t\r\n", "\"\\t\\r\\n\"", "tab, carriage return, line feed"},
      {std::string("a\0b", 3), "\"a\\0b\"", "NUL not before a digit"},
      {std::string("\0"
                   "1",
                   2),
       "\"\\u{0}1\"", "NUL before a digit must not read as octal"},
      {std::string("x\0", 2), "\"x\\0\"", "NUL at the end"},
      {"\x01\x1f\x7f", "\"\\u{1}\\u{1f}\\u{7f}\"", "other controls"},
      {"\u0085", "\"\\u{85}\"", "C1 control"},
      {"a\u2028b\u2029", "\"a\\u{2028}b\\u{2029}\"", "line and paragraph separators"},
      {"\u200b\ufeff", "\"\\u{200b}\\u{feff}\"", "format characters are not printable"},
      {"e\u0301", "\"e\\u{301}\"", "combining acute accent"},
      {"\u064b", "\"\\u{64b}\"", "Arabic combining fathatan"},
      {"\u20dd", "\"\\u{20dd}\"", "enclosing mark"},
      {"\ue000", "\"\\u{e000}\"", "private use"},
      {"fa ترناوو \U0001F600", "\"fa ترناوو \U0001F600\"", "printable letters and emoji stay"},
      {"\u00a0", "\"\u00a0\"", "no-break space is printable"},
      {"'", "\"'\"", "single quote stays"},
      {"\xff", "\"\ufffd\"", "invalid UTF-8 reads as U+FFFD, which is printable"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(quoted_literal(row.input), row.expected);
  }
}

}  // namespace
}  // namespace orvek::app
