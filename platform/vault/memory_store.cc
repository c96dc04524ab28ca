/*
 * Keeps items in a map keyed by service and account, and failure messages in another keyed by
 * operation, both under one mutex. Read, write and remove check for a set failure before touching
 * an item; it persists until healed.
 */
#include "platform/vault/memory_store.h"

namespace orvek::platform::vault {

void MemoryStore::fail(Op op, std::string message) {
  std::lock_guard lock(mutex_);
  failures_[op] = std::move(message);
}

void MemoryStore::heal(Op op) {
  std::lock_guard lock(mutex_);
  failures_.erase(op);
}

std::optional<std::string> MemoryStore::peek(const ItemKey& key) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find({key.service, key.account});
  if (it == items_.end()) return std::nullopt;
  return it->second.secret;
}

std::optional<std::string> MemoryStore::label_of(const ItemKey& key) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find({key.service, key.account});
  if (it == items_.end()) return std::nullopt;
  return it->second.label;
}

// Takes no lock: callers already hold mutex_, which is not recursive, so it must not be locked
// again here.
std::optional<VaultError> MemoryStore::failure(Op op) const {
  auto it = failures_.find(op);
  if (it == failures_.end()) return std::nullopt;
  return VaultError{it->second};
}

std::expected<std::optional<Secret>, VaultError> MemoryStore::read(const ItemKey& key) {
  std::lock_guard lock(mutex_);
  if (auto error = failure(Op::kRead)) return std::unexpected(std::move(*error));
  auto it = items_.find({key.service, key.account});
  // An absent item is a success holding an empty optional, not an error.
  if (it == items_.end()) return std::optional<Secret>();
  return std::optional<Secret>(Secret(it->second.secret));
}

std::expected<void, VaultError> MemoryStore::write(const ItemKey& key, std::string_view label,
                                                   std::string_view secret) {
  std::lock_guard lock(mutex_);
  if (auto error = failure(Op::kWrite)) return std::unexpected(std::move(*error));
  Item& item = items_[{key.service, key.account}];
  // Assignment may free the old buffer with the former secret still in it, so wipe first; a newly
  // inserted item has an empty string here.
  wipe(item.secret);
  item.label = std::string(label);
  item.secret = std::string(secret);
  return {};
}

std::expected<void, VaultError> MemoryStore::remove(const ItemKey& key) {
  std::lock_guard lock(mutex_);
  if (auto error = failure(Op::kRemove)) return std::unexpected(std::move(*error));
  auto it = items_.find({key.service, key.account});
  if (it != items_.end()) {
    // Erasing alone would release the string without clearing its bytes.
    wipe(it->second.secret);
    items_.erase(it);
  }
  return {};
}

}  // namespace orvek::platform::vault
