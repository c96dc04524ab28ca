/*
 * Turns the stored shared record into the first address for the main window. startup_handoff takes
 * the device lock and runs handoff_address under it, which loads the record, renews its tokens,
 * writes the new record back and mints a ticket for the session address. A failed step comes back
 * as a SigninFailure; its short text is logged and the panel address is used instead.
 */
#include <expected>
#include <optional>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/net/requests.h"
#include "shared-signin/src/record.h"
#include "shared-signin/src/url/session_url.h"
#include "shared-signin/src/vault_entry.h"
#include "src/signin/startup.h"
#include "src/signin/switch.h"

namespace orvek::app::signin {
namespace {

using shared_signin::SigninContext;
namespace net = shared_signin::net;

SigninFailure refused_or_offline(net::SignInApiError error) {
  return error == net::SignInApiError::kRefused ? SigninFailure::kRefused : SigninFailure::kOffline;
}

// The steps that run under the device lock: the session hand-off address, or
// why there is none.
std::expected<std::string, SigninFailure> handoff_address(SigninContext& context,
                                                          const std::string& panel_address) {
  auto loaded = shared_signin::load_shared_record(context.vault, *context.store);
  // The outer result says whether the vault could be read, the inner optional whether it held a
  // record, so both are tested before the double dereference below.
  if (!loaded) return std::unexpected(SigninFailure::kNoVault);
  if (!loaded->has_value()) return std::unexpected(SigninFailure::kNoRecord);
  // `stored` refers into `loaded`, which therefore has to stay alive and unchanged until the user
  // id has been copied into the new record.
  const shared_signin::SharedRecord& stored = **loaded;

  auto renewed_tokens = net::refresh_tokens(*context.client, stored.refresh_token);
  if (!renewed_tokens) {
    // Only a refusal says the record is dead; an outage leaves it for next time.
    if (renewed_tokens.error() == net::SignInApiError::kRefused) {
      (void)shared_signin::delete_vault_record(context.vault, *context.store);
    }
    return std::unexpected(refused_or_offline(renewed_tokens.error()));
  }

  auto renewed = shared_signin::SharedRecord::create(stored.user_id, renewed_tokens->refresh_token);
  if (!renewed) return std::unexpected(SigninFailure::kNoVault);
  // The new refresh token is stored before the ticket is requested, so an outage during that
  // request still leaves the latest token for the next start.
  if (!shared_signin::write_vault_record(context.vault, renewed->to_json(), *context.store)) {
    return std::unexpected(SigninFailure::kNoVault);
  }

  auto ticket = net::mint_ticket(*context.client, renewed_tokens->token);
  if (!ticket) {
    if (ticket.error() == net::SignInApiError::kRefused) {
      (void)shared_signin::delete_vault_record(context.vault, *context.store);
    }
    return std::unexpected(refused_or_offline(ticket.error()));
  }
  return shared_signin::url::session_url(*ticket, shared_signin::url::sanitize_next(panel_address));
}

}  // namespace

std::string_view failure_text(SigninFailure failure) {
  switch (failure) {
    case SigninFailure::kNoRecord:
      return "no-record";
    case SigninFailure::kRefused:
      return "refused";
    case SigninFailure::kOffline:
      return "offline";
    case SigninFailure::kBusy:
      return "busy";
    case SigninFailure::kNoVault:
      return "no-vault";
  }
  // Reached only by a value outside the enumerators, so that the function returns a text for it
  // too.
  return "no-vault";
}

std::string startup_handoff(SigninContext& context, const std::string& panel_address) {
  // Starting out as kBusy covers the case where the lock is not obtained within `lock_wait`, since
  // nothing then overwrites it.
  std::expected<std::string, SigninFailure> start = std::unexpected(SigninFailure::kBusy);
  if (auto lock = shared_signin::acquire_device_lock(context.dir, context.lock_wait)) {
    start = handoff_address(context, panel_address);
    lock->release();
  }
  if (!start) {
    log_line("start: own sign-in (" + std::string(failure_text(start.error())) + ")");
    return panel_address;
  }
  log_line("start: shared session \u2192 ticket hand-off");
  return *start;
}

}  // namespace orvek::app::signin
