// A store in memory whose operations can be told to fail, to show how callers
// handle a broken or unreachable credential store.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/vault/store.h"

namespace orvek::platform::vault {

class MemoryStore final : public Store {
 public:
  enum class Op { kRead, kWrite, kRemove };

  // From now on `op` answers `message` as its failure and changes nothing.
  void fail(Op op, std::string message);
  void heal(Op op);

  // What the item holds, bypassing the failures; for checking a fault's effect.
  std::optional<std::string> peek(const ItemKey& key) const;
  std::optional<std::string> label_of(const ItemKey& key) const;

  std::expected<std::optional<Secret>, VaultError> read(const ItemKey& key) override;
  std::expected<void, VaultError> write(const ItemKey& key, std::string_view label,
                                        std::string_view secret) override;
  std::expected<void, VaultError> remove(const ItemKey& key) override;

 private:
  struct Item {
    std::string label;
    std::string secret;
  };
  using Key = std::pair<std::string, std::string>;

  std::optional<VaultError> failure(Op op) const;

  mutable std::mutex mutex_;
  std::map<Key, Item> items_;
  std::map<Op, std::string> failures_;
};

}  // namespace orvek::platform::vault
