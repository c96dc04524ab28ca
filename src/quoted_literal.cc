#include "src/quoted_literal.h"

#include <cstdint>
#include <cstdio>

#include "platform/os/unicode.h"
#include "src/utf8.h"

namespace orvek::app {

std::string quoted_literal(std::string_view text) {
  std::u32string chars = decode_utf8_lossy(text);
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    switch (c) {
      case U'"':
        out += "\\\"";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'\0': {
        bool digit_follows = i + 1 < chars.size() && chars[i + 1] >= U'0' && chars[i + 1] <= U'9';
        out += digit_follows ? "\\u{0}" : "\\0";
        continue;
      }
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F || !platform::os::is_printable(c) ||
        platform::os::is_combining_mark(c)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
      out += escape;
      continue;
    }
    append_utf8(std::u32string_view(&chars[i], 1), out);
  }
  out += '"';
  return out;
}

}  // namespace orvek::app
