// The Secret Service store against a real gnome-keyring: the item layout that
// the maker's other shells and secret-tool rely on, read back with libsecret's
// own item API rather than through the store.
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/vault/store.h"

namespace orvek::platform::vault {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, GObjectUnref>;

std::string unique_service() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("test.orvek.store.") + info->name() + "." + std::to_string(::getpid());
}

std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 512> chunk{};
  while (std::size_t n = fread(chunk.data(), 1, chunk.size(), pipe.get()))
    out.append(chunk.data(), n);
  return out;
}

class SecretServiceStoreTest : public ::testing::Test {
 protected:
  void TearDown() override { ASSERT_TRUE(store_.remove(key_).has_value()); }

  Store& store_ = secret_service_store();
  const ItemKey key_{unique_service(), "shared"};
};

TEST_F(SecretServiceStoreTest, ItemLayoutIsTheSharedFormat) {
  ASSERT_TRUE(store_.write(key_, "shared." + key_.service, "{\"v\":1}").has_value());

  GError* error = nullptr;
  Owned<SecretService> service(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
  ASSERT_NE(service, nullptr) << error->message;
  Owned<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
  ASSERT_NE(collection, nullptr);

  GHashTable* query = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(query, const_cast<char*>("service"), const_cast<char*>(key_.service.c_str()));
  g_hash_table_insert(query, const_cast<char*>("username"), const_cast<char*>("shared"));
  GList* items =
      secret_service_search_sync(service.get(), nullptr, query, SECRET_SEARCH_ALL, nullptr, &error);
  g_hash_table_unref(query);
  ASSERT_EQ(g_list_length(items), 1u);
  auto* item = static_cast<SecretItem*>(items->data);

  EXPECT_EQ(std::string(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item)))
                .rfind(g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection.get())), 0),
            0u)
      << "the item lives in the default collection";
  gchar* label = secret_item_get_label(item);
  EXPECT_STREQ(label, ("shared." + key_.service).c_str());
  g_free(label);
  GHashTable* attributes = secret_item_get_attributes(item);
  EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(attributes, "xdg:schema")),
               "org.freedesktop.Secret.Generic");
  EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(attributes, "service")),
               key_.service.c_str());
  EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(attributes, "username")), "shared");
  g_hash_table_unref(attributes);

  ASSERT_TRUE(secret_item_load_secret_sync(item, nullptr, &error));
  SecretValue* value = secret_item_get_secret(item);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(secret_value_get_content_type(value), "text/plain");
  EXPECT_STREQ(secret_value_get_text(value), "{\"v\":1}");
  secret_value_unref(value);
  g_list_free_full(items, g_object_unref);

  EXPECT_EQ(run("secret-tool lookup service " + key_.service + " username shared"), "{\"v\":1}");
}

TEST_F(SecretServiceStoreTest, WriteReplacesReadGivesBytesRemoveIsIdempotent) {
  EXPECT_FALSE(store_.read(key_).value().has_value());
  EXPECT_TRUE(store_.remove(key_).has_value());

  ASSERT_TRUE(store_.write(key_, "first", "first text").has_value());
  // Bytes that are not UTF-8 go through unchanged; judging them is the caller's part.
  const std::string raw("\xFF\x00\xFE", 3);
  ASSERT_TRUE(store_.write(key_, "second", raw).has_value());
  EXPECT_EQ(run("secret-tool search --all service " + key_.service + " username shared" +
                " 2>/dev/null | grep -c '^label = '"),
            "1\n")
      << "one item per service and account";
  EXPECT_EQ(store_.read(key_).value()->view(), raw);

  ASSERT_TRUE(store_.remove(key_).has_value());
  EXPECT_FALSE(store_.read(key_).value().has_value());
  EXPECT_TRUE(store_.remove(key_).has_value());
}

// An item written by another tool, without any schema name, is found by its two
// attributes alone.
TEST_F(SecretServiceStoreTest, FindsAnItemWrittenBySecretTool) {
  ASSERT_EQ(run("printf foreign | secret-tool store --label=x service " + key_.service +
                " username shared && echo ok"),
            "ok\n");
  EXPECT_EQ(store_.read(key_).value()->view(), "foreign");
}

// A write reaches every item the two attributes match, whoever wrote them and
// under whatever schema: one item stays, holding the new text.
TEST_F(SecretServiceStoreTest, WriteReplacesItemsWrittenBySecretTool) {
  const std::string match = " service " + key_.service + " username shared";
  const std::string search = "secret-tool search --all" + match + " 2>/dev/null | grep ";
  for (int foreign_items : {1, 2}) {
    SCOPED_TRACE(foreign_items);
    ASSERT_TRUE(store_.remove(key_).has_value());
    ASSERT_EQ(run("printf foreign | secret-tool store --label=x" + match + " && echo ok"), "ok\n");
    // A second foreign item differs by one more attribute, so the keyring keeps both.
    if (foreign_items == 2) {
      ASSERT_EQ(run("printf other | secret-tool store --label=y" + match + " extra 1 && echo ok"),
                "ok\n");
    }
    ASSERT_TRUE(store_.write(key_, "shared." + key_.service, "new text").has_value());
    EXPECT_EQ(store_.read(key_).value()->view(), "new text");
    EXPECT_EQ(run(search + "-c '^secret = '"), "1\n");
    EXPECT_EQ(run(search + "'^secret = '"), "secret = new text\n");
  }
}

}  // namespace
}  // namespace orvek::platform::vault
