/*
 * Backs the shared store cases with one in-memory store that lives as long as the process, so
 * unique_service must keep tests apart by name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/vault/memory_store.h"
#include "tests/signin_vault/store_provider.h"

namespace orvek::shared_signin::testing {

platform::vault::Store& store_under_test() {
  static platform::vault::MemoryStore store;
  return store;
}

std::string unique_service() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("test.orvek.memory.") + info->name() + "." + std::to_string(::getpid());
}

}  // namespace orvek::shared_signin::testing
