#include "shared-signin/src/signin_dir.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/base/text.h"
#include "platform/os/process.h"

namespace orvek::shared_signin {

std::string signin_dir_name(std::string_view home) {
  std::uint32_t hash = 0x84222325u;
  for (unsigned char byte : home) {
    hash ^= byte;
    hash *= 0x1B3u;
  }
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", hash);
  return std::string("orvek-signin-") + digits;
}

std::filesystem::path signin_dir() {
  using platform::os::env_var;
  if (auto dir = env_var("ORVEK_SIGNIN_DIR"); dir && !dir->empty()) return *dir;

  std::filesystem::path base;
  if (auto runtime = env_var("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    base = *runtime;
  } else {
    base = platform::os::temp_dir();
  }
  auto home = env_var("HOME");
  std::string_view hashed;
  if (home && text::is_valid_utf8(*home)) hashed = *home;
  return base / signin_dir_name(hashed);
}

std::int64_t parse_signed_out_at(std::string_view text) {
  if (!text::is_valid_utf8(text)) return 0;
  text = text::trim_unicode_whitespace(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // "+-5" must not pass as a value.
    if (text.empty() || text.front() == '-') return 0;
  }
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::int64_t read_signed_out_at(const std::filesystem::path& dir) {
  std::ifstream in(dir / "signed-out-at", std::ios::binary);
  if (!in) return 0;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return 0;
  return parse_signed_out_at(content.str());
}

std::int64_t next_signed_out_at(std::int64_t now, std::int64_t previous) {
  if (previous == std::numeric_limits<std::int64_t>::max()) return previous;
  return std::max(now, previous + 1);
}

}  // namespace orvek::shared_signin
