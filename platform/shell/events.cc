/*
 * Checks event names character by character against an ASCII set; the empty test is needed because
 * all_of accepts an empty text.
 */
#include "platform/shell/events.h"

#include <algorithm>

namespace orvek::platform::shell {

bool is_valid_event_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '/' || c == ':' || c == '_';
  });
}

}  // namespace orvek::platform::shell
