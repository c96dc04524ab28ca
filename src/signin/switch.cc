/*
 * Reads the environment switch for the shared sign-in and writes the sign-in log lines to standard
 * error.
 */
#include "src/signin/switch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/utf8.h"

namespace orvek::app::signin {

bool shared_signin_enabled() {
  const char* value = std::getenv("ORVEK_SHARED_SIGNIN");
  if (value == nullptr || !is_valid_utf8(value)) return true;
  std::u32string text = decode_utf8_lossy(value);
  return trim_white_space(text) != U"0";
}

void log_line(std::string_view text) {
  std::string line(kLogPrefix);
  line += text;
  line += '\n';
  // One write of the assembled line keeps prefix, text and line feed together.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace orvek::app::signin
