#include "src/signin/codes.h"

namespace orvek::app::signin {

std::string_view code_text(SigninCode code) {
  switch (code) {
    case SigninCode::kNo:
      return "no";
    case SigninCode::kWorker:
      return "worker";
    case SigninCode::kBadToken:
      return "bad-token";
    case SigninCode::kBadTicket:
      return "bad-ticket";
    case SigninCode::kBusy:
      return "busy";
    case SigninCode::kRefused:
      return "refused";
    case SigninCode::kUnavailable:
      return "unavailable";
    case SigninCode::kBadReply:
      return "bad-reply";
    case SigninCode::kNoVault:
      return "no-vault";
  }
  return "worker";
}

SigninCode api_code(shared_signin::net::SignInApiError error) {
  using shared_signin::net::SignInApiError;
  switch (error) {
    case SignInApiError::kRefused:
      return SigninCode::kRefused;
    case SignInApiError::kOffline:
      return SigninCode::kUnavailable;
    case SignInApiError::kMalformed:
      return SigninCode::kBadReply;
  }
  return SigninCode::kUnavailable;
}

}  // namespace orvek::app::signin
