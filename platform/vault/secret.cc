#include "platform/vault/secret.h"

#include <string.h>

#include <utility>

namespace orvek::platform::vault {

void wipe(std::string& text) {
  // explicit_bzero is not optimised away even though the string dies next.
  text.resize(text.capacity());
  explicit_bzero(text.data(), text.size());
  text.clear();
}

Secret::Secret(std::string_view bytes) {
  bytes_.reserve(bytes.size());
  bytes_.append(bytes);
}

Secret::Secret(Secret&& other) noexcept {
  // Swapping moves the heap buffer (or copies a short one) without leaving the
  // old bytes in `other` unwiped.
  bytes_.swap(other.bytes_);
}

Secret& Secret::operator=(Secret&& other) noexcept {
  if (this != &other) {
    wipe(bytes_);
    bytes_.swap(other.bytes_);
  }
  return *this;
}

Secret::~Secret() { wipe(bytes_); }

}  // namespace orvek::platform::vault
