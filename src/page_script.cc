#include "src/page_script.h"

#include "src/quoted_literal.h"

namespace orvek::app {

extern const char kPageScriptText[];
extern const std::size_t kPageScriptSize;

std::string_view page_script() { return std::string_view(kPageScriptText, kPageScriptSize); }

std::string main_window_init_script(std::string_view panel_address, std::string_view boot_lang) {
  std::string script = "window.__OV_PANEL_URL=" + quoted_literal(panel_address) + ";\n";
  script += "window.__OV_BOOT_LANG=" + quoted_literal(boot_lang) + ";\n";
  script += page_script();
  return script;
}

}  // namespace orvek::app
