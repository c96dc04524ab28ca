#include "src/speech.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/stand_in_tools.h"

namespace orvek::app {
namespace {

using Args = std::vector<std::string>;

TEST(Speech, RateArithmeticIn32BitFloatingPoint) {
  struct Case {
    float rate;
    int expected;
  };
  // The expected values follow (rate - 1) * 100, rounded and limited to -90 to 100: 1.5 gives 50,
  // 0.125 gives -87.5 and so -88, 3.0 gives 200 and so 100, and 0.01 gives -99 and so -90.
  const Case cases[] = {{1.0f, 0},   {1.5f, 50},   {0.5f, -50},  {2.0f, 100},
                        {3.0f, 100}, {0.1f, -90},  {0.01f, -90}, {0.125f, -88},
                        {0.0f, -90}, {-5.0f, -90}, {1.006f, 1},  {1e30f, 100}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.rate);
    EXPECT_EQ(speech_rate_argument(row.rate), row.expected);
  }
}

TEST(Speech, ArgumentsCarryRateLanguageAndText) {
  struct Case {
    std::optional<std::string> lang;
    Args expected;
  };
  // Only the part before the first "-" or "_" is passed on, so "zh-Hans_CN" becomes "zh". An empty
  // language still yields "-l" with an empty argument, while no language leaves the option out.
  const Case cases[] = {
      {"fa-IR", {"-r", "0", "-l", "fa", "--", "salam"}},
      {"en_US", {"-r", "0", "-l", "en", "--", "salam"}},
      {"de", {"-r", "0", "-l", "de", "--", "salam"}},
      {"zh-Hans_CN", {"-r", "0", "-l", "zh", "--", "salam"}},
      {"", {"-r", "0", "-l", "", "--", "salam"}},
      {std::nullopt, {"-r", "0", "--", "salam"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.lang.value_or("(none)"));
    EXPECT_EQ(speech_arguments("salam", row.lang, 1.0f), row.expected);
  }
  // The text here equals the tool's cancel option, so it has to come after "--" to be spoken.
  EXPECT_EQ(speech_arguments("-C", std::nullopt, 0.5f), (Args{"-r", "-50", "--", "-C"}));
}

// Stand-in `which` and `spd-say` on PATH, recording every call.
class SpeechWithTools : public ::testing::Test {
 protected:
  // May be called again within a test, as add() overwrites the script. With false only the answer
  // of `which` changes; an `spd-say` installed earlier stays in place.
  void install(bool with_speech_tool) {
    tools_.add("which", with_speech_tool ? "[ \"$1\" = spd-say ] && exit 0; exit 1" : "exit 1");
    if (with_speech_tool) tools_.add_recorder("spd-say");
  }
  testing::StandInTools tools_;
};

TEST_F(SpeechWithTools, SpeakCancelsThenSpeaks) {
  install(true);
  ASSERT_TRUE(tts_speak("salam donya", std::string("fa-IR"), 1.5f).has_value());
  // Polls the log for both calls, so the check does not depend on the tool having finished when
  // tts_speak returns.
  auto calls = testing::parse_calls(tools_.wait_for_calls(2));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], Args{"-C"});
  EXPECT_EQ(calls[1], (Args{"-r", "50", "-l", "fa", "--", "salam donya"}));
}

TEST_F(SpeechWithTools, TextIsCutToFourHundredScalarValuesUntrimmed) {
  install(true);
  // A limit counted in bytes would keep only 200 of these two-byte letters, so the expected 400
  // shows that characters are counted.
  auto letters = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "س";  // two bytes each
    return text;
  };
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {letters(500), letters(400)},
      {" " + letters(500), " " + letters(399)},  // the cut text is passed untrimmed
      {"-r 100", "-r 100"},                      // passed after "--", never as options
  };
  for (const Case& row : cases) {
    // Without this the previous row's two calls would satisfy the wait below at once.
    std::filesystem::remove(tools_.dir() / "calls.log");
    ASSERT_TRUE(tts_speak(row.text, std::nullopt, 1.0f).has_value());
    auto calls = testing::parse_calls(tools_.wait_for_calls(2));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], (Args{"-r", "0", "--", row.expected}));
  }
}

TEST_F(SpeechWithTools, BlankTextRunsNothing) {
  install(true);
  ASSERT_TRUE(tts_speak(" \t\u3000\n", std::string("en"), 1.0f).has_value());
  // Blanks only within the first 400 characters: still nothing to say.
  ASSERT_TRUE(tts_speak(std::string(400, ' ') + "late", std::nullopt, 1.0f).has_value());
  EXPECT_EQ(tools_.log(), "");
}

TEST_F(SpeechWithTools, NoSpeechToolIsReported) {
  install(false);
  auto result = tts_speak("   ", std::nullopt, 1.0f);  // the probe comes before the blank check
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "no tts backend");
  tts_stop();  // silently nothing
  EXPECT_FALSE(speech_backend().has_value());
}

TEST_F(SpeechWithTools, MissingProbeToolMeansNoSpeech) {
  tools_.add_recorder("spd-say");  // the tool exists, but `which` does not
  EXPECT_FALSE(speech_backend().has_value());
  EXPECT_EQ(tts_speak("x", std::nullopt, 1.0f).error(), "no tts backend");
}

TEST_F(SpeechWithTools, StopCancels) {
  install(true);
  tts_stop();
  // Read without waiting, which relies on tts_stop returning only after the cancel call has
  // finished.
  EXPECT_EQ(testing::parse_calls(tools_.log()), std::vector<Args>{Args{"-C"}});
}

TEST_F(SpeechWithTools, SpeakingToolThatCannotStartIsAnError) {
  install(true);
  tools_.add("spd-say", "");
  std::filesystem::permissions(tools_.dir() / "spd-say", std::filesystem::perms::owner_read);
  auto result = tts_speak("x", std::nullopt, 1.0f);
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error(), "");
}

TEST_F(SpeechWithTools, AvailabilityIsProbedOnce) {
  install(false);
  bool first = tts_available();  // false unless an earlier test in this process probed
  // Turns the tool's presence against the first answer, so a repeated probe would disagree with
  // the kept one whichever value came first.
  install(!first);
  EXPECT_EQ(tts_available(), first) << "the first answer is kept for the process";
  EXPECT_EQ(speech_backend().has_value(), !first) << "while the backend probe sees the change";
  install(first);
  EXPECT_EQ(tts_available(), first);
}

}  // namespace
}  // namespace orvek::app
