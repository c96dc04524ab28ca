#include "shared-signin/src/vault_entry.h"

#include "build_settings.h"
#include "platform/base/text.h"
#include "platform/base/try.h"

namespace orvek::shared_signin {
namespace {

// The name limits of the store whose layout every shell keeps: a target name
// of at most 32767 UTF-16 code units (and not empty), a user name of at most 513.
constexpr std::size_t kMaxTargetNameUnits = 32767;
constexpr std::size_t kMaxUserNameUnits = 513;

// UTF-16 code units that the UTF-8 `text` needs; nothing when it is not UTF-8.
std::optional<std::size_t> utf16_units(std::string_view text) {
  std::size_t units = 0;
  while (!text.empty()) {
    const std::optional<char32_t> code_point = text::decode_utf8(text);
    if (!code_point) return std::nullopt;
    units += *code_point >= 0x10000 ? 2 : 1;
  }
  return units;
}

VaultError failure(std::string message) { return VaultError{std::move(message)}; }

}  // namespace

VaultIds vault_entry_ids() { return VaultIds{std::string(build::kVaultService), "shared"}; }

std::expected<VaultEntry, VaultError> open_vault_entry(std::string_view service,
                                                       std::string_view account) {
  VaultEntry entry{
      .key = {.service = std::string(service), .account = std::string(account)},
      .target_name = std::string(account) + "." + std::string(service),
  };
  const std::optional<std::size_t> target_units = utf16_units(entry.target_name);
  if (!target_units) return std::unexpected(failure("credential name is not UTF-8 text"));
  if (*target_units > kMaxTargetNameUnits) {
    return std::unexpected(failure("credential target name is too long"));
  }
  const std::optional<std::size_t> user_units = utf16_units(account);
  if (!user_units) return std::unexpected(failure("credential user name is not UTF-8 text"));
  if (*user_units > kMaxUserNameUnits) {
    return std::unexpected(failure("credential user name is too long"));
  }
  return entry;
}

std::expected<void, VaultError> write_vault_record(const VaultIds& ids, std::string_view text,
                                                   platform::vault::Store& store) {
  ORVEK_TRY(const VaultEntry entry, open_vault_entry(ids.service, ids.account));
  const std::optional<std::size_t> units = utf16_units(text);
  if (!units) return std::unexpected(failure("credential text is not UTF-8"));
  if (*units > kMaxVaultTextUnits) {
    return std::unexpected(failure("credential text is too long for the store"));
  }
  return store.write(entry.key, entry.target_name, text);
}

std::expected<void, VaultError> delete_vault_record(const VaultIds& ids,
                                                    platform::vault::Store& store) {
  ORVEK_TRY(const VaultEntry entry, open_vault_entry(ids.service, ids.account));
  return store.remove(entry.key);
}

std::expected<std::optional<SharedRecord>, VaultError> load_shared_record(
    const VaultIds& ids, platform::vault::Store& store) {
  ORVEK_TRY(const VaultEntry entry, open_vault_entry(ids.service, ids.account));
  ORVEK_TRY(const std::optional<platform::vault::Secret> secret, store.read(entry.key));
  if (!secret) return std::optional<SharedRecord>();
  // A secret that is not text is a broken entry, not an absent one: the caller
  // must not treat it as signed out and overwrite what another shell wrote.
  if (!text::is_valid_utf8(secret->view())) {
    return std::unexpected(failure("stored credential is not UTF-8 text"));
  }
  return SharedRecord::from_json(secret->view());
}

}  // namespace orvek::shared_signin
