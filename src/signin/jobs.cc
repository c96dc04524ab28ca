#include "src/signin/jobs.h"

#include <optional>
#include <string_view>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/net/requests.h"
#include "shared-signin/src/record.h"
#include "shared-signin/src/sign_out.h"
#include "shared-signin/src/vault_entry.h"
#include "src/signin/switch.h"
#include "src/utf8.h"

namespace orvek::app::signin {
namespace {

using shared_signin::SigninContext;
namespace net = shared_signin::net;

// Exchanges `ticket` for a session and writes it as the shared record. Runs
// while the caller holds the device lock.
SigninResult store_session(SigninContext& context, std::string_view ticket) {
  auto session = net::client_session(*context.client, ticket);
  if (!session) return std::unexpected(api_code(session.error()));
  // The session's own access token stays with the page; only the user and the
  // refresh token are shared.
  auto record = shared_signin::SharedRecord::create(session->user_id, session->refresh_token);
  if (!record) return std::unexpected(SigninCode::kNoVault);
  if (!shared_signin::write_vault_record(context.vault, record->to_json(), *context.store)) {
    return std::unexpected(SigninCode::kNoVault);
  }
  return true;
}

// The steps that mint and adopt share: the blank check, the lock held around
// `work`, and one log line after the lock is released.
template <typename Work>
SigninResult under_lock(std::string_view job, SigninContext& context, std::string_view text,
                        SigninCode blank, Work work) {
  SigninResult result = [&]() -> SigninResult {
    if (is_blank(text)) return std::unexpected(blank);
    auto lock = shared_signin::acquire_device_lock(context.dir, context.lock_wait);
    if (!lock) return std::unexpected(SigninCode::kBusy);
    SigninResult outcome = work();
    lock->release();
    return outcome;
  }();
  std::string line(job);
  line += ": ";
  line += result ? std::string_view("shared record written") : code_text(result.error());
  log_line(line);
  return result;
}

}  // namespace

bool is_blank(std::string_view text) { return trim_white_space(decode_utf8_lossy(text)).empty(); }

SigninContext job_context(const std::filesystem::path& dir) {
  SigninContext context;
  context.vault = shared_signin::vault_entry_ids();
  context.dir = dir;
  context.lock_wait = shared_signin::kLockWait;
  context.client = net::signin_http_client();
  return context;
}

SigninResult mint_job(const std::filesystem::path& dir, const std::string& access,
                      const ContextMaker& make_context) {
  SigninContext context = make_context(dir);
  return under_lock("mint", context, access, SigninCode::kBadToken, [&]() -> SigninResult {
    // The token goes out exactly as the page gave it, blanks and all.
    auto ticket = net::mint_ticket(*context.client, access);
    if (!ticket) return std::unexpected(api_code(ticket.error()));
    return store_session(context, *ticket);
  });
}

SigninResult adopt_job(const std::filesystem::path& dir, const std::string& ticket,
                       const ContextMaker& make_context) {
  SigninContext context = make_context(dir);
  return under_lock("adopt", context, ticket, SigninCode::kBadTicket,
                    [&] { return store_session(context, ticket); });
}

SigninResult forget_job(const std::filesystem::path& dir, const ContextMaker& make_context) {
  SigninContext context = make_context(dir);
  auto signed_out = shared_signin::sign_out_everywhere(context);
  if (!signed_out) {
    SigninCode code = signed_out.error() == shared_signin::SignOutError::busy
                          ? SigninCode::kBusy
                          : SigninCode::kNoVault;
    log_line("forget: " + std::string(code_text(code)));
    return std::unexpected(code);
  }
  log_line(*signed_out ? "forget: record removed" : "forget: no record");
  return *signed_out;
}

}  // namespace orvek::app::signin
