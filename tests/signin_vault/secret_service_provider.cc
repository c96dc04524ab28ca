#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/signin_vault/store_provider.h"

namespace orvek::shared_signin::testing {

platform::vault::Store& store_under_test() { return platform::vault::secret_service_store(); }

// The keyring is shared by every test process of one run, so each test keeps
// to its own service name.
std::string unique_service() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("test.orvek.keyring.") + info->test_suite_name() + "." + info->name() + "." +
         std::to_string(::getpid());
}

}  // namespace orvek::shared_signin::testing
