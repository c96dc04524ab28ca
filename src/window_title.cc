#include "src/window_title.h"

#include "platform/os/ui_language.h"

namespace orvek::app {

std::string window_title_for(std::uint16_t language_id) {
  constexpr std::uint16_t kPersian = 0x29;
  if ((language_id & 0x3FF) == kPersian) return "ترناوو";
  return "Ternavo";
}

std::string window_title() { return window_title_for(platform::os::user_ui_language()); }

}  // namespace orvek::app
