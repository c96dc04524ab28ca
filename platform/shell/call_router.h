// The path every call from a page takes, shared by all backends: the invoke key, then the
// command authority, then the framework's facilities, then the program's dispatcher.
//
// Thread rule: route() runs on the event-loop thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/shell/command_authority.h"
#include "platform/shell/invocation.h"
#include "platform/shell/manifest.h"

namespace orvek::platform::shell {


class CallRouter {
 public:
  CallRouter(std::string invoke_key, std::shared_ptr<const CommandAuthority> authority,
             FacilityHandler facilities, CommandDispatcher dispatcher);

  // False when `key` is not the invoke key: the call is dropped and `call` is left as it was
  // (the backend then discards the call without running anything). Otherwise the call is
  // answered or handed on, and true.
  bool route(std::string_view key, Invocation& call) const;
  // Whether `key` is the invoke key; a backend checks it before it builds an invocation.
  bool accepts(std::string_view key) const;

  const std::string& invoke_key() const { return key_; }

 private:
  std::string key_;
  std::shared_ptr<const CommandAuthority> authority_;
  FacilityHandler facilities_;
  CommandDispatcher dispatcher_;
};

// A fresh invoke key: 32 hex digits from the system's random source.
std::expected<std::string, std::string> make_invoke_key();

}  // namespace orvek::platform::shell
