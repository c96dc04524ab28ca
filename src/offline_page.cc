#include "src/offline_page.h"

#include <cstddef>
#include <utility>

#include "src/quoted_literal.h"

namespace orvek::app {

extern const char kOfflinePageText[];
extern const std::size_t kOfflinePageSize;

namespace shell = platform::shell;

namespace {

// The template as stored: a saved file ends with a line feed, the page has
// none after its last line.
std::string_view offline_template() {
  std::string_view text(kOfflinePageText, kOfflinePageSize);
  if (text.ends_with('\n')) text.remove_suffix(1);
  return text;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string offline_code_text(int status) { return "کدِ خطا · error " + std::to_string(status); }

std::string html_escaped(std::string_view text) {
  std::string out(text);
  replace_all(out, "&", "&amp;");
  replace_all(out, "<", "&lt;");
  replace_all(out, ">", "&gt;");
  replace_all(out, "\"", "&quot;");
  return out;
}

std::string script_string(std::string_view address) {
  // The quoted literal keeps a "<" as it is, and "</script" or "<!--" would
  // change how the page reads its script element; "\x3c" has the same value.
  // Every "<" of the literal stands for itself: no escape of it contains one.
  std::string literal = quoted_literal(address);
  replace_all(literal, "<", "\\x3c");
  return literal;
}

std::string offline_page_html(std::string_view title, int status, std::string_view address) {
  const std::string escaped_title = html_escaped(title);
  const std::string escaped_code = html_escaped(offline_code_text(status));
  const std::string script_address = script_string(address);
  struct Slot {
    std::string_view marker;
    const std::string& value;
  };
  const Slot slots[] = {
      {"{{title}}", escaped_title}, {"{{code}}", escaped_code}, {"{{address}}", script_address}};

  // One pass over the template, so a marker inside a filled-in value stays text.
  std::string_view rest = offline_template();
  std::string page;
  page.reserve(rest.size() + 2 * escaped_title.size() + script_address.size() + 64);
  while (!rest.empty()) {
    std::size_t open = rest.find("{{");
    if (open == std::string_view::npos) break;
    page.append(rest.substr(0, open));
    rest.remove_prefix(open);
    bool filled = false;
    for (const Slot& slot : slots) {
      if (!rest.starts_with(slot.marker)) continue;
      page.append(slot.value);
      rest.remove_prefix(slot.marker.size());
      filled = true;
      break;
    }
    if (!filled) {
      page.append(rest.substr(0, 2));
      rest.remove_prefix(2);
    }
  }
  page.append(rest);
  return page;
}

bool shows_offline_page(const shell::NavigationCompleted& completed) {
  if (completed.success) return false;
  return completed.status != shell::web_error::kOperationCanceled;
}

void install_offline_page(shell::NativeWebview& webview, std::string title,
                          std::string panel_address) {
  webview.disable_error_page();
  // The handler lives as long as the webview; it keeps its own title and
  // address and no state between navigations.
  shell::NativeWebview* view = &webview;
  webview.on_navigation_completed(
      [view, title = std::move(title),
       address = std::move(panel_address)](const shell::NavigationCompleted& completed) {
        if (!shows_offline_page(completed)) return;
        view->navigate_to_string(offline_page_html(title, completed.status, address));
      });
}

}  // namespace orvek::app
