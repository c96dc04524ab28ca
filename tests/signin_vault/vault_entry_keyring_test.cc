// The entry in the real keyring as other tools see it: its label and account,
// and a write over an item that another tool left under the same two names.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "shared-signin/src/vault_entry.h"
#include "tests/signin_vault/store_provider.h"

namespace orvek::shared_signin {
namespace {

std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 512> chunk{};
  while (std::size_t n = fread(chunk.data(), 1, chunk.size(), pipe.get()))
    out.append(chunk.data(), n);
  return out;
}

class VaultEntryKeyringTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ASSERT_TRUE(delete_vault_record(ids_, testing::store_under_test()).has_value());
  }
  // The lines of every item matching the two names, as secret-tool prints them
  // (it writes the attributes to its error stream).
  std::string search(const std::string& pattern) const {
    return run("secret-tool search --all service " + ids_.service + " username " + ids_.account +
               " 2>&1 | grep " + pattern);
  }

  const VaultIds ids_{testing::unique_service(), "shared"};
  const SharedRecord record_ = SharedRecord::create("user-1", "token-0123456789").value();
};

TEST_F(VaultEntryKeyringTest, EntryCarriesItsLabelAndAccount) {
  ASSERT_TRUE(write_vault_record(ids_, record_.to_json(), testing::store_under_test()).has_value());
  EXPECT_EQ(search("'^label = '"), "label = shared." + ids_.service + "\n");
  EXPECT_EQ(search("'^attribute.username = '"), "attribute.username = shared\n");
}

TEST_F(VaultEntryKeyringTest, WriteReplacesAnEntryLeftBySecretTool) {
  ASSERT_EQ(run("printf old | secret-tool store --label=x service " + ids_.service +
                " username shared && echo ok"),
            "ok\n");
  ASSERT_TRUE(write_vault_record(ids_, record_.to_json(), testing::store_under_test()).has_value());
  const auto loaded = load_shared_record(ids_, testing::store_under_test());
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
  EXPECT_EQ(loaded->value_or(SharedRecord{}), record_);
  EXPECT_EQ(search("-c '^secret = '"), "1\n") << "one item per service and account";
}

}  // namespace
}  // namespace orvek::shared_signin
