// Host speech through the desktop speech tool `spd-say`, run as a child.
//
// All of it runs on the event-loop thread: the probe and the cancelling run
// are waited for there; the speaking run is not.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvek::app {

inline constexpr std::size_t kSpeechTextLimit = 400;  // Unicode scalar values

// "spd-say" when `which spd-say` succeeds, else nothing. Runs every time.
std::optional<std::string> speech_backend();

// Whether host speech exists, probed once per process and then remembered.
bool tts_available();

// Speaks `text` (cut to 400 scalar values); an error text when there is no
// speech tool or it cannot be started. A text of white space only does nothing.
std::expected<void, std::string> tts_speak(std::string_view text,
                                           const std::optional<std::string>& lang, float rate);

// Cancels speech in progress when there is a speech tool.
void tts_stop();

// The tool's rate argument: `rate` clamped to 0.1..2.0, (rate - 1) * 100 in
// 32-bit arithmetic rounded half away from zero, clamped to -100..100.
int speech_rate_argument(float rate);

// The arguments of the speaking run. "--" goes before the text so that a text
// beginning with "-" is never read as an option.
std::vector<std::string> speech_arguments(std::string_view text,
                                          const std::optional<std::string>& lang, float rate);

}  // namespace orvek::app
