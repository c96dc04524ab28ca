// The webview inside a window, and native access to it.
//
// Thread rule: every operation may be called from any thread, as for Window: on the
// event-loop thread it runs at once, elsewhere it is carried to the loop and waited for (an
// error once the webview or the loop is gone). with_native() always queues its work; the
// work and every NativeWebview call run on the event-loop thread.
#pragma once

#include <expected>
#include <functional>
#include <string>

namespace orvek::platform::shell {

// The end of a top-level navigation. `status` uses the web error numbers: 0 unknown,
// 1 certificate common name incorrect, 2 certificate expired, 3 client certificate error,
// 4 certificate revoked, 5 certificate invalid, 6 server unreachable, 7 timeout, 8 invalid
// HTTP response, 9 connection aborted, 10 connection reset, 11 disconnected, 12 cannot
// connect, 13 host name not resolved, 14 operation cancelled, 15 redirect failed,
// 16 unexpected error. A successful navigation has status 0.
struct NavigationCompleted {
  bool success = false;
  int status = 0;
};

namespace web_error {
inline constexpr int kUnknown = 0;
inline constexpr int kCertificateCommonNameIncorrect = 1;
inline constexpr int kCertificateExpired = 2;
inline constexpr int kClientCertificateContainsErrors = 3;
inline constexpr int kCertificateRevoked = 4;
inline constexpr int kCertificateIsInvalid = 5;
inline constexpr int kServerUnreachable = 6;
inline constexpr int kTimeout = 7;
inline constexpr int kErrorHttpInvalidServerResponse = 8;
inline constexpr int kConnectionAborted = 9;
inline constexpr int kConnectionReset = 10;
inline constexpr int kDisconnected = 11;
inline constexpr int kCannotConnect = 12;
inline constexpr int kHostNameNotResolved = 13;
inline constexpr int kOperationCanceled = 14;
inline constexpr int kRedirectFailed = 15;
inline constexpr int kUnexpectedError = 16;
}  // namespace web_error

// The native side of a webview, offered to work queued with Webview::with_native().
class NativeWebview {
 public:
  virtual ~NativeWebview() = default;
  // Failed navigations then show nothing of the engine's own.
  virtual void disable_error_page() = 0;
  // Called after each top-level navigation ends; the handler lives as long as the webview.
  virtual void on_navigation_completed(std::function<void(const NavigationCompleted&)> h) = 0;
  // Shows `html` as a document of its own.
  virtual void navigate_to_string(const std::string& html) = 0;
  // The backend's own handle (WebKitWebView* for GTK).
  virtual void* raw() = 0;
};

using NativeWork = std::move_only_function<void(NativeWebview&)>;

class Webview {
 public:
  virtual ~Webview() = default;

  virtual const std::string& label() const = 0;
  virtual std::expected<std::string, std::string> current_url() const = 0;
  virtual std::expected<void, std::string> navigate(const std::string& url) = 0;
  // Removes all browsing data of the webview's data store, cookies included; answers when done.
  virtual std::expected<void, std::string> clear_browsing_data() = 0;
  // Queues `work` for the event loop; an error when it cannot be queued.
  virtual std::expected<void, std::string> with_native(NativeWork work) = 0;
};

}  // namespace orvek::platform::shell
