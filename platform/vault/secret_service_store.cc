// The Secret Service store over libsecret.
//
// The item layout is shared with the maker's other desktop shells, so it is
// fixed: the generic schema "org.freedesktop.Secret.Generic" with the
// attributes `service` and `username`, the secret as UTF-8 bytes with content
// type "text/plain", in the default collection. Anyone can inspect it with
// `secret-tool lookup service <service> username <account>`.
#include <libsecret/secret.h>

#include <memory>
#include <utility>

#include "platform/vault/store.h"

namespace orvek::platform::vault {
namespace {

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Owns the GError that a libsecret call fills in through its out-parameter.
class ErrorSlot {
 public:
  GError** out() { return &raw_; }
  ErrorPtr take() { return ErrorPtr(std::exchange(raw_, nullptr)); }
  ~ErrorSlot() {
    if (raw_ != nullptr) g_error_free(raw_);
  }

 private:
  GError* raw_ = nullptr;
};

struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

struct TableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using TablePtr = std::unique_ptr<GHashTable, TableUnref>;

// A list of items as a search answers it: the list and a reference to each item.
struct ItemListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

VaultError error_from(ErrorSlot& slot, const char* what) {
  ErrorPtr error = slot.take();
  std::string message = what;
  message += ": ";
  message += error != nullptr && error->message != nullptr ? error->message : "unknown failure";
  return VaultError{std::move(message)};
}

const SecretSchema* generic_schema() {
  // Built once and never freed: the schema is immutable and shared by all threads.
  static const SecretSchema* schema = secret_schema_new(
      "org.freedesktop.Secret.Generic", SECRET_SCHEMA_NONE, "service",
      SECRET_SCHEMA_ATTRIBUTE_STRING, "username", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
  return schema;
}

// The table borrows the key's strings; it must not outlive `key`.
TablePtr attributes_of(const ItemKey& key) {
  TablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(table.get(), const_cast<char*>("service"),
                      const_cast<char*>(key.service.c_str()));
  g_hash_table_insert(table.get(), const_cast<char*>("username"),
                      const_cast<char*>(key.account.c_str()));
  return table;
}

class SecretServiceStore final : public Store {
 public:
  std::expected<std::optional<Secret>, VaultError> read(const ItemKey& key) override {
    TablePtr attributes = attributes_of(key);
    ErrorSlot error;
    // No schema here: the item is found by its two attributes alone, as
    // secret-tool finds it, whichever schema name its writer recorded.
    ValuePtr value(
        secret_service_lookup_sync(nullptr, nullptr, attributes.get(), nullptr, error.out()));
    if (value == nullptr) {
      if (*error.out() != nullptr) return std::unexpected(error_from(error, "secret lookup"));
      return std::optional<Secret>();
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // The value's own memory is wiped by libsecret when it is released.
    return std::optional<Secret>(Secret(std::string_view(bytes, length)));
  }

  std::expected<void, VaultError> write(const ItemKey& key, std::string_view label,
                                        std::string_view secret) override {
    TablePtr attributes = attributes_of(key);
    // secret_value_new copies the bytes into memory that libsecret wipes on release.
    ValuePtr value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    // Reads find the entry by its two attributes alone, so a write must reach
    // every item those two attributes match: storing with the schema would
    // replace only an item that also carries our "xdg:schema" and leave beside
    // it one written by another tool, which a later read may pick. So the first
    // match gets the new secret in place and any further match is deleted;
    // only when nothing matches is a new item stored. A failure part way leaves
    // each item whole (the old text or the new one) and is reported.
    ErrorSlot error;
    GList* found = secret_service_search_sync(
        nullptr, nullptr, attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK), nullptr,
        error.out());
    if (*error.out() != nullptr) {
      g_list_free_full(found, g_object_unref);
      return std::unexpected(error_from(error, "secret search"));
    }
    const std::unique_ptr<GList, ItemListFree> items(found);
    if (items == nullptr) return store_new(attributes.get(), label, value.get());

    auto* first = static_cast<SecretItem*>(items->data);
    if (!secret_item_set_secret_sync(first, value.get(), nullptr, error.out())) {
      return std::unexpected(error_from(error, "secret update"));
    }
    for (GList* node = items->next; node != nullptr; node = node->next) {
      if (!secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, error.out())) {
        return std::unexpected(error_from(error, "secret clear of a duplicate item"));
      }
    }
    return {};
  }

  std::expected<void, VaultError> remove(const ItemKey& key) override {
    TablePtr attributes = attributes_of(key);
    ErrorSlot error;
    // FALSE without an error means there was nothing to delete: done as well.
    const gboolean cleared =
        secret_service_clear_sync(nullptr, nullptr, attributes.get(), nullptr, error.out());
    if (!cleared && *error.out() != nullptr)
      return std::unexpected(error_from(error, "secret clear"));
    return {};
  }

 private:
  static std::expected<void, VaultError> store_new(GHashTable* attributes, std::string_view label,
                                                   SecretValue* value) {
    const std::string label_text(label);
    ErrorSlot error;
    // With the schema, libsecret records "xdg:schema" on the item. The
    // "default" alias names the user's default collection. gnome-keyring makes
    // its login keyring the default when that keyring is created and unlocked
    // with the login password (as a desktop session does, and as the tests do
    // with `gnome-keyring-daemon --unlock`); without one, the service has to
    // prompt the user to create it, and the store fails where it cannot.
    const gboolean stored =
        secret_service_store_sync(nullptr, generic_schema(), attributes, SECRET_COLLECTION_DEFAULT,
                                  label_text.c_str(), value, nullptr, error.out());
    if (!stored) return std::unexpected(error_from(error, "secret store"));
    return {};
  }
};

}  // namespace

Store& secret_service_store() {
  static SecretServiceStore store;
  return store;
}

}  // namespace orvek::platform::vault
