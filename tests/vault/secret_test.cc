#include "platform/vault/secret.h"

#include <gtest/gtest.h>

#include <string>

namespace orvek::platform::vault {
namespace {

TEST(WipeTest, OverwritesTheWholeBuffer) {
  std::string text(100, 's');
  text.resize(10);  // the buffer beyond the size still holds old bytes
  const char* data = text.data();
  const std::size_t capacity = text.capacity();
  wipe(text);
  EXPECT_TRUE(text.empty());
  ASSERT_EQ(text.data(), data);
  for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(data[i], '\0') << i;
}

TEST(SecretTest, MoveHandsOverTheBytes) {
  Secret first(std::string(64, 'k'));
  Secret second = std::move(first);
  EXPECT_EQ(second.view(), std::string(64, 'k'));
  EXPECT_EQ(first.size(), 0u);  // NOLINT(bugprone-use-after-move): moved-from is empty
  Secret third("short");
  third = std::move(second);
  EXPECT_EQ(third.size(), 64u);
}

}  // namespace
}  // namespace orvek::platform::vault
