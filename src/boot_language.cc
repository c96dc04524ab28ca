#include "src/boot_language.h"

#include <array>
#include <limits>
#include <vector>

#include "platform/os/child_process.h"
#include "platform/os/unicode.h"
#include "src/utf8.h"

namespace orvek::app {

std::vector<std::string> maker_candidates(const BootLanguageSource& source) {
  std::vector<std::string> candidates;
  if (source.publisher) candidates.push_back(*source.publisher);
  std::size_t first_dot = source.identifier.find('.');
  if (first_dot != std::string::npos) {
    std::size_t second_dot = source.identifier.find('.', first_dot + 1);
    candidates.push_back(source.identifier.substr(first_dot + 1, second_dot == std::string::npos
                                                                     ? std::string::npos
                                                                     : second_dot - first_dot - 1));
  }
  return candidates;
}

std::optional<std::uint32_t> parse_reg_value(std::string_view output) {
  std::u32string text = decode_utf8_lossy(output);
  std::u32string_view rest = trim_white_space(text);
  if (rest.empty()) return std::nullopt;
  std::size_t start = rest.size();
  while (start > 0 && !platform::os::is_white_space(rest[start - 1])) --start;
  std::u32string_view word = rest.substr(start);
  if (!word.empty() && word.front() == U'+') word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char32_t c : word) {
    if (c < U'0' || c > U'9') return std::nullopt;
    value = value * 10 + (c - U'0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<std::string> language_for_id(std::uint32_t language_id) {
  switch (language_id & 0x3FF) {
    case 0x29:
      return "fa";
    case 0x09:
      return "en";
    case 0x01:
      return "ar";
    default:
      return std::nullopt;
  }
}

std::string detect_boot_language(const BootLanguageSource& source) {
  for (const std::string& maker : maker_candidates(source)) {
    std::string key = "HKCU\\Software\\" + maker + "\\" + source.product_name;
    std::array<std::string, 4> args{"query", key, "/v", "Installer Language"};
    auto run = platform::os::run_capture("reg", args);
    if (!run) continue;
    std::optional<std::uint32_t> value = parse_reg_value(run->standard_output);
    if (!value) continue;
    // A recorded language this program does not offer ends the search.
    return language_for_id(*value).value_or("");
  }
  return "";
}

}  // namespace orvek::app
