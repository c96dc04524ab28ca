/*
 * Holds the self-update's calculations, which touch neither the disk nor the slot. They reduce an
 * offered name to one that can be stored, decode the base64 pieces and turn byte counts into
 * progress figures, reporting bad input through the return value.
 */
#include "src/update_rules.h"

#include <cmath>

#include "platform/codesign/installer_kind.h"

namespace orvek::app {
namespace {

bool is_kept_name_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::expected<std::string, std::string> installer_file_name(std::string_view filename) {
  if (auto cut = filename.find_last_of("/\\"); cut != std::string_view::npos) {
    filename.remove_prefix(cut + 1);
  }
  std::string name;
  for (char c : filename) {
    if (is_kept_name_byte(c)) name.push_back(c);
  }
  // For "dir/..My App-1.2." the name is "..MyApp-1.2." at this point and "MyApp-1.2" after
  // trimming. A name that is empty or all dots finds no first character and is refused.
  std::size_t first = name.find_first_not_of('.');
  if (first == std::string::npos) return std::unexpected(std::string("bad installer name"));
  name = name.substr(first, name.find_last_not_of('.') - first + 1);
  if (name.size() > kMaxInstallerName) return std::unexpected(std::string("bad installer name"));
  if (!platform::codesign::installer_kind(name)) {
    return std::unexpected(std::string("unsupported installer kind"));
  }
  return name;
}

std::optional<std::string> decode_update_base64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int pending = 0;
  for (char c : text) {
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
    if (c == '=') break;
    int value = base64_value(c);
    if (value < 0) return std::nullopt;
    // Each character adds 6 bits, and a byte is taken from the top once 8 are pending. For "TW"
    // the values 19 and 22 give 1238 with 12 bits pending; shifted right by 4 that is 77, "M", and
    // 4 bits wait for the next character. The mask drops bits already used.
    bits = ((bits << 6) | static_cast<std::uint32_t>(value)) & 0xffffff;
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      out.push_back(static_cast<char>((bits >> pending) & 0xff));
    }
  }
  return out;
}

std::int32_t progress_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  double percent = std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
  // More bytes than announced would exceed 100, so 150 of 100 still reports 100. Capping before
  // the cast also keeps the value within int32 range.
  if (percent > 100.0) return 100;
  return static_cast<std::int32_t>(percent);
}

nlohmann::ordered_json to_json(const UpdateProgress& progress) {
  return {
      {"received", progress.received}, {"total", progress.total}, {"percent", progress.percent}};
}

}  // namespace orvek::app
