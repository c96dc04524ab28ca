// The short lower-case codes in which the sign-in commands answer a failure.
// A page receives the code as the rejection text of its call, and a job's
// failure log line ends with the same text.
#pragma once

#include <expected>
#include <string_view>

#include "shared-signin/src/net/api_error.h"

namespace orvek::app::signin {

enum class SigninCode {
  kNo,           // the caller is not the application's own page
  kWorker,       // a blocking job did not deliver its result
  kBadToken,     // the access text is empty or white space only
  kBadTicket,    // the ticket text is empty or white space only
  kBusy,         // the device lock was not obtained
  kRefused,      // the web sign-in API refused the request
  kUnavailable,  // the API gave no answer, or another error status
  kBadReply,     // the API's answer was unusable
  kNoVault,      // the shared record was not stored or not removed
};

std::string_view code_text(SigninCode code);

// The code a failed request to the web sign-in API answers.
SigninCode api_code(shared_signin::net::SignInApiError error);

// What a sign-in job or command yields: a boolean success or a code.
using SigninResult = std::expected<bool, SigninCode>;

}  // namespace orvek::app::signin
