// The credential-store entry that holds the shared record: one item per
// service and account, shared with the maker's other desktop shells.
//
// Every operation opens the entry anew and keeps nothing between calls; each is
// one blocking call into the store. The store parameter is the Secret Service
// unless a caller hands in another one.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vault/store.h"
#include "shared-signin/src/record.h"

namespace orvek::shared_signin {

// The longest text the entry holds, in UTF-16 code units (2560 bytes as
// UTF-16), the same on every platform so that every shell can read what any
// other wrote.
inline constexpr std::size_t kMaxVaultTextUnits = 1280;

// Service and account of the entry.
struct VaultIds {
  std::string service;
  std::string account;
  bool operator==(const VaultIds&) const = default;
};

// The build's service name and the account "shared".
VaultIds vault_entry_ids();

// A prepared identity: nothing of the store has been touched yet.
struct VaultEntry {
  platform::vault::ItemKey key;
  std::string target_name;  // account, a full stop, service: the item's label
};

using VaultError = platform::vault::VaultError;

// Builds the entry's identity and checks the lengths the store allows.
std::expected<VaultEntry, VaultError> open_vault_entry(std::string_view service,
                                                       std::string_view account);

// Creates the entry or replaces its text whole. A text that needs more than
// kMaxVaultTextUnits UTF-16 code units (or is not UTF-8) is refused and the
// stored entry stays as it was.
std::expected<void, VaultError> write_vault_record(
    const VaultIds& ids, std::string_view text,
    platform::vault::Store& store = platform::vault::secret_service_store());

// Removes the entry; an absent entry counts as done.
std::expected<void, VaultError> delete_vault_record(
    const VaultIds& ids, platform::vault::Store& store = platform::vault::secret_service_store());

// Three answers: a record; no record (no entry, or its text is not a valid
// record); a failure (the store could not be read, or the stored secret is
// not UTF-8 text). Takes no device lock.
std::expected<std::optional<SharedRecord>, VaultError> load_shared_record(
    const VaultIds& ids, platform::vault::Store& store = platform::vault::secret_service_store());

}  // namespace orvek::shared_signin
