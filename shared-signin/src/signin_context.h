// What every operation of the shared sign-in works with. Built wherever a
// sign-in operation starts, owned by that caller and never shared between
// threads.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/http/client.h"
#include "platform/vault/store.h"
#include "shared-signin/src/vault_entry.h"

namespace orvek::shared_signin {

inline constexpr std::chrono::milliseconds kLockWait = std::chrono::seconds(3);

struct SigninContext {
  VaultIds vault;                                   // service and account of the entry
  std::filesystem::path dir;                        // the sign-in directory
  std::chrono::milliseconds lock_wait = kLockWait;  // longest wait for the device lock
  std::unique_ptr<platform::http::Client> client;   // this context's own HTTP client
  // The credential store the entry lives in: the Secret Service, unless a test
  // hands in a store that fails on purpose.
  platform::vault::Store* store = &platform::vault::secret_service_store();
};

// The context of this machine and user: signin_dir(), vault_entry_ids(), a new
// signin_http_client() and a 3 s lock wait.
SigninContext make_signin_context();

}  // namespace orvek::shared_signin
