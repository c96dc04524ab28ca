/*
 * Assembles a fresh context on every call, with its own HTTP client; the credential store stays at
 * the struct's default.
 */
#include "shared-signin/src/signin_context.h"

#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/signin_dir.h"

namespace orvek::shared_signin {

SigninContext make_signin_context() {
  SigninContext context;
  context.vault = vault_entry_ids();
  context.dir = signin_dir();
  context.lock_wait = kLockWait;
  context.client = net::signin_http_client();
  return context;
}

}  // namespace orvek::shared_signin
