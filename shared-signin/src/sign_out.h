// Sign-out everywhere: ends every session of the user at the web application,
// removes the shared record and raises the signed-out-at marker, which tells
// every running shell of the maker on this machine that the user signed out.
// The only writer of the marker.
#pragma once

#include <expected>

#include "shared-signin/src/signin_context.h"

namespace orvek::shared_signin {

enum class SignOutError {
  busy,      // the device lock was not obtained
  no_vault,  // the credential store failed while reading or deleting the entry
};

// Success carries whether a valid record was stored when the sign-out began.
// A refusal or an outage of the web API never fails it. Blocks for up to the
// lock wait plus the store calls and the logout request.
std::expected<bool, SignOutError> sign_out_everywhere(SigninContext& context);

// Writes `value` and a line feed to "signed-out-at" in `dir`, replacing the
// whole content. False when it could not be written.
bool write_signed_out_at(const std::filesystem::path& dir, std::int64_t value);

}  // namespace orvek::shared_signin
