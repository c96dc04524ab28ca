#include "platform/os/unicode.h"

#include <glib.h>

namespace orvek::platform::os {

bool is_printable(char32_t c) {
  // GLib's isprint counts line and paragraph separators and private use as
  // printable; Unicode's sense of the word does not.
  switch (g_unichar_type(static_cast<gunichar>(c))) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return c <= 0x10FFFF;
  }
}

bool is_combining_mark(char32_t c) { return g_unichar_ismark(static_cast<gunichar>(c)) != FALSE; }

bool is_white_space(char32_t c) {
  // The White_Space property is a short fixed list; GLib's isspace leaves out
  // U+0085, so the list is spelled out here.
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace orvek::platform::os
