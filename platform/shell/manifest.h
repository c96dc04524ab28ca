// Everything the framework needs to start the application. Built once by the program and
// moved into start(); never changed afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/shell/assets.h"
#include "platform/shell/command_authority.h"

namespace orvek::platform::shell {

class Invocation;

// A 16 by 16 RGBA image (not premultiplied), rows top to bottom.
struct Icon {
  std::uint32_t width = 16;
  std::uint32_t height = 16;
  std::span<const std::uint8_t> rgba;  // width * height * 4 bytes, read in place
};

// Handles an admitted call of a framework facility command. Answers true when it took the
// call (it then answers the invocation or moves it on); false leaves the call to the next
// handler. Runs on the event-loop thread.
using FacilityHandler = std::function<bool(Invocation&)>;

struct Manifest {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::optional<std::string> publisher;
  // The framework's own page script (the script interface object) is injected when true.
  bool with_script_interface = true;
  std::shared_ptr<const AssetProvider> assets;
  std::optional<Icon> default_icon;
  // No authority refuses every call.
  std::shared_ptr<const CommandAuthority> authority;
  // Framework facility commands; tried after the authority and before the dispatcher.
  FacilityHandler facilities;
};

}  // namespace orvek::platform::shell
