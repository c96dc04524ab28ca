/*
 * Follows the installer's language from the text printed by `reg` to a language code. The first
 * tests take the steps alone: parsing the output, mapping the number to a code, and listing the
 * maker names to try. The fixture tests then run detect_boot_language() as a whole against a
 * scripted `reg` and count how often it is called. An empty string is the answer when no language
 * is found.
 */
#include "src/boot_language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/stand_in_tools.h"

namespace orvek::app {
namespace {

// What `reg query` prints when the value exists.
std::string reg_output(const std::string& data) {
  // The value's name holds a space itself, so the position of the data counted from the left is no
  // guide; the parser relies on it being the last word.
  return "\r\nHKEY_CURRENT_USER\\Software\\orvek\\Orvek-ternavo\r\n"
         "    Installer Language    REG_SZ    " +
         data + "\r\n\r\n";
}

TEST(BootLanguage, ParsesTheLastWordOfRegOutput) {
  struct Case {
    std::string output;
    std::optional<std::uint32_t> expected;
    const char* why;
  };
  // The two rows around the 32-bit limit guard against wrapping: 4294967295 is 2^32 - 1, and one
  // more would turn into 0 if the overflow went unnoticed.
  const Case cases[] = {
      {reg_output("1065"), 1065, "Persian"},
      {reg_output("1033"), 1033, "English"},
      {reg_output("1025"), 1025, "Arabic"},
      {reg_output("2052"), 2052, "Chinese parses; the language check refuses it"},
      {reg_output("0x429"), std::nullopt, "hexadecimal is not decimal"},
      {reg_output("+1065"), 1065, "a leading plus is allowed"},
      {reg_output("-1065"), std::nullopt, "no sign but plus"},
      {reg_output("4294967295"), 4294967295u, "largest 32-bit value"},
      {reg_output("4294967296"), std::nullopt, "does not fit in 32 bits"},
      {reg_output("10 65"), 65, "only the last word counts"},
      {"1065\u3000\u2028", 1065, "any Unicode white space separates"},
      {"x\u00a01065", 1065, "no-break space separates"},
      {"x\u00851065", 1065, "next line (a control with White_Space) separates"},
      {"x\u200b1065", std::nullopt, "zero width space does not separate"},
      {"1065\xff", std::nullopt, "an invalid byte becomes part of the word"},
      {"", std::nullopt, "absent key: nothing on standard output"},
      {" \r\n\t ", std::nullopt, "white space only"},
      {"+", std::nullopt, "plus without digits"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(parse_reg_value(row.output), row.expected);
  }
}

// The primary language is the low 10 bits of the identifier. 1025 is 0x401 and 0x0C01 differs from
// it only in the higher bits, so both leave 0x01 and give "ar"; 2052 is 0x804, leaves 0x04 and has
// no code here.
TEST(BootLanguage, PrimaryLanguageChoosesTheCode) {
  EXPECT_EQ(language_for_id(1065), "fa");
  EXPECT_EQ(language_for_id(1033), "en");
  EXPECT_EQ(language_for_id(1025), "ar");
  EXPECT_EQ(language_for_id(0x0C01), "ar");  // Arabic (Egypt): same primary language
  EXPECT_EQ(language_for_id(2052), std::nullopt);
}

TEST(BootLanguage, CandidatesComeFromPublisherThenIdentifier) {
  // The arguments are product name, publisher and identifier. The second dot-separated part of the
  // identifier is used, not the last: the four-part one gives "orvek". An empty part still counts
  // as a candidate, while an identifier without dots adds none.
  EXPECT_EQ(maker_candidates({"Orvek-ternavo", std::nullopt, "example.orvek.desktop.ternavo"}),
            std::vector<std::string>{"orvek"});
  EXPECT_EQ(maker_candidates({"P", "Pub", "a.b"}), (std::vector<std::string>{"Pub", "b"}));
  EXPECT_EQ(maker_candidates({"P", std::nullopt, "a..c"}), std::vector<std::string>{""});
  EXPECT_EQ(maker_candidates({"P", std::nullopt, "nodots"}), std::vector<std::string>{});
}

class BootLanguageWithReg : public ::testing::Test {
 protected:
  // A stand-in `reg` that records its call and prints the file named after
  // the maker part of its key, or writes an error when there is none.
  void SetUp() override {
    // Each argument is logged as a bracketed line and "--" closes the call. The second argument is
    // the key, and cutting HKCU\Software\orvek\Orvek-ternavo at the backslashes makes the maker
    // its third field.
    tools_.add("reg",
               "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$LOG\"; done\n"
               "echo -- >> \"$LOG\"\n"
               "maker=$(printf '%s' \"$2\" | cut -d'\\' -f3)\n"
               "if [ -f \"" +
                   tools_.dir().string() +
                   "/out-$maker\" ]; then\n"
                   "  cat \"" +
                   tools_.dir().string() +
                   "/out-$maker\"\n"
                   "else\n"
                   "  echo 'ERROR: The system was unable to find the specified registry key or "
                   "value.' >&2\n"
                   "  exit 1\n"
                   "fi");
    // `cut` and `cat` are not shell builtins; reach the system's copies.
    tools_.add("cut", "exec /usr/bin/cut \"$@\"");
    tools_.add("cat", "exec /bin/cat \"$@\"");
  }
  // Makes the key exist for this maker. Even an empty text would create the file and let the
  // script succeed, so an absent key means not calling this at all.
  void answer(const std::string& maker, const std::string& text) {
    std::ofstream(tools_.dir() / ("out-" + maker)) << text;
  }
  testing::StandInTools tools_;
};

TEST_F(BootLanguageWithReg, AsksRegForTheInstallerLanguage) {
  answer("orvek", reg_output("1065"));
  EXPECT_EQ(detect_boot_language({"Orvek-ternavo", std::nullopt, "example.orvek.desktop.ternavo"}),
            "fa");
  auto calls = testing::parse_calls(tools_.log());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"query", "HKCU\\Software\\orvek\\Orvek-ternavo",
                                                "/v", "Installer Language"}));
}

TEST_F(BootLanguageWithReg, FollowsTheCandidateRules) {
  struct Case {
    std::string publisher_output;  // empty: the key is absent
    std::string maker_output;
    std::string expected;
    std::size_t runs;
    const char* why;
  };
  // A number that parses settles the search even when its language is unknown, so 2052 stops after
  // one run. Output that doesn't parse, like 0x429, counts as no answer and leads to a second run.
  const Case cases[] = {
      {reg_output("1033"), reg_output("1065"), "en", 1, "the first candidate that answers wins"},
      {"", reg_output("1025"), "ar", 2, "an absent key moves on"},
      {reg_output("0x429"), reg_output("1065"), "fa", 2, "hexadecimal moves on"},
      {reg_output("2052"), reg_output("1065"), "", 1, "an unknown language ends the search"},
      {"", "", "", 2, "nothing found anywhere"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    // The rows share one directory, so answers and log of the previous row have to go, or the run
    // count would add up. Removing a file that isn't there is no error.
    std::filesystem::remove(tools_.dir() / "out-Pub");
    std::filesystem::remove(tools_.dir() / "out-orvek");
    std::filesystem::remove(tools_.dir() / "calls.log");
    if (!row.publisher_output.empty()) answer("Pub", row.publisher_output);
    if (!row.maker_output.empty()) answer("orvek", row.maker_output);
    EXPECT_EQ(detect_boot_language({"Orvek-ternavo", "Pub", "example.orvek.desktop.ternavo"}),
              row.expected);
    EXPECT_EQ(testing::parse_calls(tools_.log()).size(), row.runs);
  }
}

TEST(BootLanguageWithoutReg, MissingToolGivesNoLanguage) {
  testing::StandInTools empty_path;  // PATH holds no `reg`, as on this platform
  EXPECT_EQ(detect_boot_language({"Orvek-ternavo", std::nullopt, "example.orvek.desktop.ternavo"}),
            "");
}

}  // namespace
}  // namespace orvek::app
