/*
 * Takes a page's call through fixed stages: a wrong key drops it, a missing or refusing authority
 * rejects it, and otherwise the facilities and then the dispatcher may claim it. Once the key
 * matches, route() answers true even for a rejected call.
 */
#include "platform/shell/call_router.h"

#include <array>
#include <cstddef>
#include <exception>

#include "platform/os/random.h"

namespace orvek::platform::shell {
namespace {

// Compares in time that does not depend on where the texts first differ.
bool keys_match(std::string_view given, std::string_view expected) {
  // An empty expected key matches nothing, so a router built without a key accepts no call.
  if (given.size() != expected.size() || expected.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return diff == 0;
}

}  // namespace

CallRouter::CallRouter(std::string invoke_key, std::shared_ptr<const CommandAuthority> authority,
                       FacilityHandler facilities, CommandDispatcher dispatcher)
    : key_(std::move(invoke_key)),
      authority_(std::move(authority)),
      facilities_(std::move(facilities)),
      dispatcher_(std::move(dispatcher)) {}

bool CallRouter::accepts(std::string_view key) const { return keys_match(key, key_); }

bool CallRouter::route(std::string_view key, Invocation& call) const {
  if (!keys_match(key, key_)) return false;

  // Without an authority every call is refused; a null pointer does not skip the check.
  if (!authority_) {
    call.reject(not_allowed_text(call.name()));
    return true;
  }
  if (auto admitted = authority_->admit(call.origin()); !admitted) {
    call.reject(std::move(admitted).error());
    return true;
  }
  // Handlers read page-supplied JSON through a library that throws on a wrong
  // type; such a slip answers the call instead of ending the process.
  try {
    // The order matters: a facility that takes a name hides it from the dispatcher. An unset
    // handler is skipped.
    if (facilities_ && facilities_(call)) return true;
    if (dispatcher_ && dispatcher_(call)) return true;
  } catch (const std::exception& error) {
    call.reject(std::string(call.name()) + ": " + error.what());
    return true;
  }
  call.reject(not_found_text(call.name()));
  return true;
}

std::expected<std::string, std::string> make_invoke_key() {
  std::array<std::byte, 16> bytes{};
  // A failed random source ends in an error, so the zero-filled bytes never become a key.
  if (auto filled = os::random_bytes(bytes); !filled) {
    return std::unexpected("cannot make the invoke key: " + filled.error());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (std::byte b : bytes) {
    // The high digit goes first: byte 0x3A gives "3a".
    key.push_back(kHex[std::to_integer<unsigned>(b) >> 4]);
    key.push_back(kHex[std::to_integer<unsigned>(b) & 0xF]);
  }
  return key;
}

}  // namespace orvek::platform::shell
