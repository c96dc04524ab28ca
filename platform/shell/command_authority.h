// The command authority: decides, for every call from a page, whether it may run.
//
// Thread rule: admit() is called on the event-loop thread; implementations are immutable
// after construction and may be shared.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace orvek::platform::shell {

// Where a call comes from, as the backend observed it. `frame_url` is the address of the
// document that sent the call, exactly as the engine reports it; it never comes from the page.
struct CallOrigin {
  std::string window_label;
  std::string webview_label;
  std::string frame_url;
  bool is_main_frame = true;
  std::string command;
};

class CommandAuthority {
 public:
  virtual ~CommandAuthority() = default;
  // An error is the text the page's call is rejected with, passed on unchanged.
  virtual std::expected<void, std::string> admit(const CallOrigin& origin) const = 0;
};

// The text of a refusal: "Command <name> not allowed by ACL".
std::string not_allowed_text(std::string_view command);

// The text for an admitted name that nobody handles: "Command <name> not found".
std::string not_found_text(std::string_view command);

}  // namespace orvek::platform::shell
