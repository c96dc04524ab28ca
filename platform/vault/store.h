// The credential store: one secret per (service, account) item.
//
// Threading: every operation is one blocking call into the store; a store may
// be used from any thread at the same time.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vault/secret.h"

namespace orvek::platform::vault {

// The store's own description of what went wrong. It never holds a secret.
struct VaultError {
  std::string message;
};

// Names an item: the attributes it is found by.
struct ItemKey {
  std::string service;
  std::string account;
};

class Store {
 public:
  virtual ~Store() = default;

  // The item's secret bytes as stored, or nothing when there is no such item.
  virtual std::expected<std::optional<Secret>, VaultError> read(const ItemKey& key) = 0;

  // Creates the item or replaces its secret whole; `label` is the name a user
  // sees in a keyring manager.
  virtual std::expected<void, VaultError> write(const ItemKey& key, std::string_view label,
                                                std::string_view secret) = 0;

  // Removes the item; an absent item counts as removed.
  virtual std::expected<void, VaultError> remove(const ItemKey& key) = 0;
};

// The desktop's Secret Service (org.freedesktop.secrets), items in its default
// collection. It keeps no state of its own; the instance lives for the process.
Store& secret_service_store();

}  // namespace orvek::platform::vault
