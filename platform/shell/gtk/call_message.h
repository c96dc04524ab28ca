// The UI-process reading of a call message from the web-process extension.
//
// Thread rule: loop thread (the message is WebKit's).
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvek::platform::shell::gtk {

inline constexpr const char* kInvokeMessage = "ov-invoke";

struct CallMessage {
  // These view the message's parameters: valid while the message is.
  std::string_view key;
  std::string_view name;
  std::string_view frame_uri;  // as the web process knows the calling document
  bool main_frame = false;
  // The body: the bytes of a raw body, or else the JSON text of the arguments. A short body
  // is inline; a long one is in a file of the message's descriptor list.
  bool raw = false;
  std::span<const std::uint8_t> inline_body;
  int body_file = -1;
};

// Nothing when `message` is not a well-formed call message. Reads no body file, so a call
// that fails the key check costs nothing more.
std::optional<CallMessage> read_call_message(WebKitUserMessage* message);

// The body of `call`, read from `message`; nothing when its file cannot be read.
std::optional<std::vector<std::uint8_t>> read_call_body(WebKitUserMessage* message,
                                                        const CallMessage& call);

}  // namespace orvek::platform::shell::gtk
