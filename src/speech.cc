/*
 * Speaks text by running a command-line tool as a child process. tts_speak looks the tool up, cuts
 * the text, cancels earlier speech and starts a detached run, while tts_stop does just the lookup
 * and the cancelling. tts_available answers from a cache kept for the life of the process;
 * speaking and stopping probe afresh.
 */
#include "src/speech.h"

#include <array>
#include <cmath>
#include <limits>

#include "platform/os/child_process.h"
#include "src/utf8.h"

namespace orvek::app {
namespace {

constexpr const char* kSpeechTool = "spd-say";

struct AvailabilityCache {
  bool probed = false;
  bool available = false;
};

// Touched on the event-loop thread only.
AvailabilityCache& availability_cache() {
  static AvailabilityCache cache;
  return cache;
}

void cancel_speech(const std::string& tool) {
  std::array<std::string, 1> args{"-C"};
  (void)platform::os::run_quiet(tool, args);
}

// Casting an out-of-range float to an integer is undefined, so the bounds are tested first. The
// largest int32 has no exact float, hence the test against 2^31 with >=; -2^31 is exact and may be
// cast.
std::int32_t saturating_int32(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (value < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::string> speech_backend() {
  std::array<std::string, 1> args{kSpeechTool};
  auto exit_code = platform::os::run_quiet("which", args);
  if (!exit_code || *exit_code != 0) return std::nullopt;
  return std::string(kSpeechTool);
}

bool tts_available() {
  AvailabilityCache& cache = availability_cache();
  if (!cache.probed) {
    cache.available = speech_backend().has_value();
    cache.probed = true;
  }
  return cache.available;
}

int speech_rate_argument(float rate) {
  // fmax would drop a NaN and return 0.1, giving a rate of -90. Kept as NaN, it becomes 0 in
  // saturating_int32, the same as a rate of 1.0. A rate of 1.5 gives 50.
  float r = std::isnan(rate) ? rate : std::fmin(std::fmax(rate, 0.1f), 2.0f);
  float v = (r - 1.0f) * 100.0f;
  std::int32_t rounded = saturating_int32(std::round(v));  // round: halves away from zero
  if (rounded < -100) return -100;
  if (rounded > 100) return 100;
  return rounded;
}

std::vector<std::string> speech_arguments(std::string_view text,
                                          const std::optional<std::string>& lang, float rate) {
  std::vector<std::string> args{"-r", std::to_string(speech_rate_argument(rate))};
  if (lang) {
    args.push_back("-l");
    // Keeps the primary language: "en-US" and "en_US" both become "en". Without a separator the
    // search returns npos and the whole text is kept.
    args.push_back(lang->substr(0, lang->find_first_of("-_")));
  }
  args.push_back("--");
  args.emplace_back(text);
  return args;
}

std::expected<void, std::string> tts_speak(std::string_view text,
                                           const std::optional<std::string>& lang, float rate) {
  std::optional<std::string> tool = speech_backend();
  if (!tool) return std::unexpected(std::string("no tts backend"));
  std::string_view cut = first_scalars(text, kSpeechTextLimit);
  // Blank text returns before the cancelling run, so it does not interrupt speech already in
  // progress.
  if (trim_white_space(decode_utf8_lossy(cut)).empty()) return {};
  cancel_speech(*tool);
  std::vector<std::string> args = speech_arguments(cut, lang, rate);
  return platform::os::spawn_detached(*tool, args);
}

void tts_stop() {
  if (std::optional<std::string> tool = speech_backend()) cancel_speech(*tool);
}

}  // namespace orvek::app
