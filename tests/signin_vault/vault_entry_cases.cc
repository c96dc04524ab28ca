// Behaviour of the entry that every store must show alike.
#include <gtest/gtest.h>

#include <string>

#include "shared-signin/src/vault_entry.h"
#include "tests/signin_vault/store_provider.h"

namespace orvek::shared_signin {
namespace {

using platform::vault::Store;
using testing::store_under_test;

class VaultEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { ids_ = {testing::unique_service(), "shared"}; }
  void TearDown() override { ASSERT_TRUE(delete_vault_record(ids_, store()).has_value()); }

  Store& store() { return store_under_test(); }

  SharedRecord record(std::string_view user_id, std::string_view token) {
    std::optional<SharedRecord> made = SharedRecord::create(user_id, token);
    EXPECT_TRUE(made.has_value());
    return made.value_or(SharedRecord{});
  }

  std::optional<SharedRecord> load() {
    auto loaded = load_shared_record(ids_, store());
    EXPECT_TRUE(loaded.has_value()) << loaded.error().message;
    return loaded.value_or(std::nullopt);
  }

  VaultIds ids_;
};

TEST_F(VaultEntryTest, NoEntryIsNoRecordAndDeletingItIsDone) {
  EXPECT_EQ(load(), std::nullopt);
  EXPECT_TRUE(delete_vault_record(ids_, store()).has_value());
  EXPECT_TRUE(delete_vault_record(ids_, store()).has_value());
}

TEST_F(VaultEntryTest, WrittenRecordLoadsBackEqualAndDeleteRemovesIt) {
  SharedRecord written = record("user_42", "refresh-token-0123456789");
  written.updated_at = -17;  // a stored time is kept as it is, never re-stamped
  ASSERT_TRUE(write_vault_record(ids_, written.to_json(), store()).has_value());
  EXPECT_EQ(load(), written);

  ASSERT_TRUE(delete_vault_record(ids_, store()).has_value());
  EXPECT_EQ(load(), std::nullopt);
}

TEST_F(VaultEntryTest, WriteReplacesTheTextWhole) {
  const SharedRecord first = record("first", std::string(300, 'a'));
  const SharedRecord second = record("second", "bbbbbbbbbbbbbbbb");
  ASSERT_TRUE(write_vault_record(ids_, first.to_json(), store()).has_value());
  ASSERT_TRUE(write_vault_record(ids_, second.to_json(), store()).has_value());
  EXPECT_EQ(load(), second);
}

// The JSON text of a record costs 66 characters besides its two texts (for a
// 13-digit updated_at), and the entry holds 1280 UTF-16 code units.
TEST_F(VaultEntryTest, LengthLimitKeepsThePreviousText) {
  const SharedRecord previous = record("previous", "pppppppppppppppp");
  ASSERT_TRUE(write_vault_record(ids_, previous.to_json(), store()).has_value());

  struct Case {
    std::string user_id;
    std::size_t token_length;
    bool stored;
  };
  const Case cases[] = {
      {"u", 1214 - 1, true},
      {std::string(64, 'x'), 1214 - 64, true},
      {"u", 1214 - 1 + 1, false},
      {std::string(64, 'x'), 4096, false},  // a valid record that the store cannot hold
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.user_id.size() + row.token_length);
    const SharedRecord candidate = record(row.user_id, std::string(row.token_length, 't'));
    ASSERT_EQ(std::to_string(candidate.updated_at).size(), 13u);
    const auto written = write_vault_record(ids_, candidate.to_json(), store());
    EXPECT_EQ(written.has_value(), row.stored);
    if (row.stored) {
      EXPECT_EQ(load(), candidate);
      ASSERT_TRUE(write_vault_record(ids_, previous.to_json(), store()).has_value());
    } else {
      EXPECT_FALSE(written.error().message.empty());
      EXPECT_EQ(load(), previous);
    }
  }
}

// Texts that are not a usable record count as no record; the entry stays.
TEST_F(VaultEntryTest, TextThatIsNoValidRecordIsNoRecord) {
  const std::string texts[] = {
      R"({"v":2,"user_id":"someone","refresh_token":"aaaaaaaaaaaaaaaa","updated_at":1})",
      R"({"v":"1","user_id":"someone","refresh_token":"aaaaaaaaaaaaaaaa"})",
      "",
      "not json",
      R"({"v":1,"user_id":"some one","refresh_token":"aaaaaaaaaaaaaaaa"})",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(write_vault_record(ids_, text, store()).has_value());
    EXPECT_EQ(load(), std::nullopt);
  }
}

// Limit counted in UTF-16 code units, not bytes: "é" is 2 bytes but 1 unit, and
// a character beyond the Basic Multilingual Plane is 4 bytes and 2 units.
TEST_F(VaultEntryTest, LimitCountsUtf16CodeUnits) {
  std::string accents;
  for (int i = 0; i < 1280; ++i) accents += "\xC3\xA9";
  EXPECT_TRUE(write_vault_record(ids_, accents, store()).has_value());
  EXPECT_FALSE(write_vault_record(ids_, accents + "a", store()).has_value());

  std::string astral;
  for (int i = 0; i < 640; ++i) astral += "\xF0\x9F\x98\x80";
  EXPECT_TRUE(write_vault_record(ids_, astral, store()).has_value());
  EXPECT_FALSE(write_vault_record(ids_, astral + "a", store()).has_value());
  EXPECT_FALSE(write_vault_record(ids_, "\xFF", store()).has_value());
}

// A secret that is not text is a broken entry, not a missing one.
TEST_F(VaultEntryTest, StoredBytesThatAreNotTextAreAFailure) {
  const platform::vault::ItemKey key{ids_.service, ids_.account};
  const std::string not_text[] = {"\xFF\xFE{}", std::string("{\"v\":1\xC0\x80}"), "\xED\xA0\x80"};
  for (const std::string& bytes : not_text) {
    ASSERT_TRUE(store().write(key, "shared." + ids_.service, bytes).has_value());
    const auto loaded = load_shared_record(ids_, store());
    ASSERT_FALSE(loaded.has_value());
    EXPECT_FALSE(loaded.error().message.empty());
  }
}

}  // namespace
}  // namespace orvek::shared_signin
