#include "platform/os/unicode.h"

#include <glib.h>

#include "platform/base/text.h"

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
  // GLib's isspace leaves out U+0085; the property's fixed list lives in one place.
  return text::is_unicode_whitespace(c);
}

}  // namespace orvek::platform::os
