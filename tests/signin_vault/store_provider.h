// The store that the shared cases run against; each test executable links one
// provider.
#pragma once

#include <string>

#include "platform/vault/store.h"

namespace orvek::shared_signin::testing {

platform::vault::Store& store_under_test();

// A service name no other test (or parallel test process) uses.
std::string unique_service();

}  // namespace orvek::shared_signin::testing
