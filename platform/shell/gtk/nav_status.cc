#include "platform/shell/gtk/nav_status.h"

#include <webkit2/webkit2.h>

#include <cstring>

#include "platform/shell/webview.h"

namespace orvek::platform::shell::gtk {

int tls_error_status(GTlsCertificateFlags errors) {
  if (errors & G_TLS_CERTIFICATE_BAD_IDENTITY) return web_error::kCertificateCommonNameIncorrect;
  if (errors & G_TLS_CERTIFICATE_EXPIRED) return web_error::kCertificateExpired;
  if (errors & G_TLS_CERTIFICATE_REVOKED) return web_error::kCertificateRevoked;
  return web_error::kCertificateIsInvalid;
}

int web_error_status(const GError* error) {
  if (!error) return web_error::kUnknown;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED: return web_error::kOperationCanceled;
      case WEBKIT_NETWORK_ERROR_TRANSPORT: return web_error::kCannotConnect;
      case WEBKIT_NETWORK_ERROR_FAILED: return web_error::kUnexpectedError;
      default: return web_error::kUnknown;
    }
  }
  if (error->domain == WEBKIT_POLICY_ERROR) {
    // A navigation replaced by another, or turned into a download.
    if (error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) {
      return web_error::kOperationCanceled;
    }
    return web_error::kUnknown;
  }
  if (error->domain == G_RESOLVER_ERROR) return web_error::kHostNameNotResolved;
  if (error->domain == G_TLS_ERROR) {
    switch (error->code) {
      case G_TLS_ERROR_CERTIFICATE_REQUIRED:
      case G_TLS_ERROR_BAD_CERTIFICATE_PASSWORD:
        return web_error::kClientCertificateContainsErrors;
      case G_TLS_ERROR_BAD_CERTIFICATE: return web_error::kCertificateIsInvalid;
      // The peer hung up (or reset) during the handshake; which one is not told apart here.
      case G_TLS_ERROR_NOT_TLS:
      case G_TLS_ERROR_EOF: return web_error::kConnectionAborted;
      // The peer sent something that is not a usable handshake.
      default: return web_error::kErrorHttpInvalidServerResponse;
    }
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CANCELLED: return web_error::kOperationCanceled;
      case G_IO_ERROR_HOST_NOT_FOUND: return web_error::kHostNameNotResolved;
      case G_IO_ERROR_CONNECTION_REFUSED: return web_error::kCannotConnect;
      case G_IO_ERROR_TIMED_OUT: return web_error::kTimeout;
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE: return web_error::kServerUnreachable;
      // What a reset by the peer (ECONNRESET, EPIPE) turns into.
      case G_IO_ERROR_CONNECTION_CLOSED: return web_error::kConnectionReset;
      // The peer closed before the reply was complete (or before any reply).
      case G_IO_ERROR_PARTIAL_INPUT: return web_error::kConnectionAborted;
      case G_IO_ERROR_NOT_CONNECTED: return web_error::kDisconnected;
      default: return web_error::kUnexpectedError;
    }
  }
  // libsoup's session errors, known by name so that no soup header is needed.
  const char* domain = g_quark_to_string(error->domain);
  if (domain && std::strcmp(domain, "soup-session-error-quark") == 0) {
    enum { kParsing = 0, kEncoding = 1, kTooManyRedirects = 2 };
    if (error->code == kTooManyRedirects) return web_error::kRedirectFailed;
    return web_error::kErrorHttpInvalidServerResponse;
  }
  return web_error::kUnknown;
}

}  // namespace orvek::platform::shell::gtk
