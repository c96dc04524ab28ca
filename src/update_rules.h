// The self-update's pure rules: the installer's file name, the pieces' base64
// text and the progress figures.
#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace orvek::app {

inline constexpr std::string_view kUpdateProgressEvent = "orvek://update-progress";
inline constexpr std::size_t kMaxInstallerName = 128;

// The file name an installer is stored under: the last path segment of
// `filename` (after "/" or "\"), cut to ASCII letters, digits, ".", "-" and
// "_", without dots at either end, and ending in an installer kind's ending.
// Errors: "bad installer name", "unsupported installer kind". The result can
// name nothing but a plain file inside the download directory.
std::expected<std::string, std::string> installer_file_name(std::string_view filename);

// Standard-alphabet base64, leniently: tab, line feed, carriage return and
// space skipped; the first "=" ends the text; leftover bits dropped; padding
// never required. Nothing on any other byte.
std::optional<std::string> decode_update_base64(std::string_view text);

struct UpdateProgress {
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  std::int32_t percent = -1;
};

// -1 when `total` is 0; otherwise received / total in percent, rounded half
// away from zero, at most 100.
std::int32_t progress_percent(std::uint64_t received, std::uint64_t total);

// Members in the order the pages read them: received, total, percent.
nlohmann::ordered_json to_json(const UpdateProgress& progress);

}  // namespace orvek::app
