// A failing store, and the entry's identity; only the in-memory store can fail
// on demand.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "platform/vault/memory_store.h"
#include "shared-signin/src/vault_entry.h"

namespace orvek::shared_signin {
namespace {

using platform::vault::MemoryStore;
using Op = MemoryStore::Op;

TEST(VaultEntryIdsTest, BuildServiceAndSharedAccount) {
  // The shared account is fixed, while the service comes from the build settings, so builds with
  // different service names use different entries.
  const VaultIds ids = vault_entry_ids();
  EXPECT_EQ(ids.service, build::kVaultService);
  EXPECT_EQ(ids.account, "shared");
}

TEST(OpenVaultEntryTest, TargetNameIsAccountFullStopService) {
  const auto entry = open_vault_entry(build::kVaultService, "shared");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->target_name, "shared." + std::string(build::kVaultService));
  EXPECT_EQ(entry->key.service, build::kVaultService);
  EXPECT_EQ(entry->key.account, "shared");
}

TEST(OpenVaultEntryTest, NameLimitsOfTheStore) {
  // "shared." takes 7 of the 32767 units of the target name.
  EXPECT_TRUE(open_vault_entry(std::string(32767 - 7, 's'), "shared").has_value());
  // One more character makes 7 + 32761 = 32768 units, just past the limit.
  EXPECT_FALSE(open_vault_entry(std::string(32767 - 7 + 1, 's'), "shared").has_value());
  // The account has a limit of its own: 513 characters make a target name of only 513 + 1 + 3 =
  // 517 units, so the refusal at 514 does not come from the target name.
  EXPECT_TRUE(open_vault_entry("svc", std::string(513, 'a')).has_value());
  EXPECT_FALSE(open_vault_entry("svc", std::string(514, 'a')).has_value());
  EXPECT_FALSE(open_vault_entry("svc\xFF", "shared").has_value());
}

TEST(OpenVaultEntryTest, FailureTextNamesTheCause) {
  // Each row checks that the message holds its own cause and not the other one, so a message
  // listing both would fail. The byte C3 opens a two-byte UTF-8 sequence that is never completed
  // here.
  const struct {
    std::string service, account, cause, not_cause;
  } cases[] = {
      {"svc", "shared\xFF", "not UTF-8", "too long"},
      {"svc\xC3", "shared", "not UTF-8", "too long"},
      {"svc", std::string(514, 'a'), "too long", "UTF-8"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.account);
    const auto entry = open_vault_entry(row.service, row.account);
    ASSERT_FALSE(entry.has_value());
    EXPECT_NE(entry.error().message.find(row.cause), std::string::npos) << entry.error().message;
    EXPECT_EQ(entry.error().message.find(row.not_cause), std::string::npos);
  }
}

class FailingStoreTest : public ::testing::Test {
 protected:
  // The record is stored before a test arms a fault, so each test starts from a working store with
  // one known entry.
  void SetUp() override {
    stored_ = SharedRecord::create("someone", "stored-token-0123456789").value();
    ASSERT_TRUE(write_vault_record(ids_, stored_.to_json(), store_).has_value());
  }

  MemoryStore store_;
  const VaultIds ids_{"test.orvek.faults", "shared"};
  SharedRecord stored_;
};

TEST_F(FailingStoreTest, WriteFailureIsPassedOnAndChangesNothing) {
  store_.fail(Op::kWrite, "store locked");
  const SharedRecord other = SharedRecord::create("other", "other-token-0123456789").value();
  const auto written = write_vault_record(ids_, other.to_json(), store_);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message, "store locked");
  // Reads were not made to fail, so the old text can be compared directly.
  EXPECT_EQ(store_.peek({ids_.service, ids_.account}), stored_.to_json());
}

// A missing entry is a success that holds no record. A failed read has to arrive as an error, or a
// caller would take a locked store for a signed-out user.
TEST_F(FailingStoreTest, ReadFailureIsAFailureNotNoRecord) {
  store_.fail(Op::kRead, "no Secret Service");
  const auto loaded = load_shared_record(ids_, store_);
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().message, "no Secret Service");
}

TEST_F(FailingStoreTest, DeleteFailureIsPassedOnAndKeepsTheEntry) {
  store_.fail(Op::kRemove, "access denied");
  ASSERT_FALSE(delete_vault_record(ids_, store_).has_value());
  store_.heal(Op::kRemove);
  // value() throws if the load itself failed, so this checks both that the entry can be read and
  // that it is unchanged.
  EXPECT_EQ(load_shared_record(ids_, store_).value(), stored_);
}

TEST_F(FailingStoreTest, EntryIsLabelledWithItsTargetName) {
  EXPECT_EQ(store_.label_of({ids_.service, ids_.account}), "shared.test.orvek.faults");
}

}  // namespace
}  // namespace orvek::shared_signin
