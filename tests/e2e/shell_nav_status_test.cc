// What a top-level navigation reports when the server fails in each way that the engine can
// tell apart: bad certificates, a closed port, a connection reset or closed early, a reply
// that is not HTTP, a handshake that never happens; and that any HTTP reply, 404 and 500
// included, is a success.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/shell/app.h"
#include "platform/shell/webview.h"
#include "tests/e2e/support/fake_site.h"
#include "tests/e2e/support/shell_harness.h"

namespace orvek::e2e {
namespace {

namespace fs = std::filesystem;
namespace web_error = platform::shell::web_error;
using platform::shell::App;
using platform::shell::NativeWebview;
using platform::shell::NavigationCompleted;
using platform::shell::WebviewUrl;
using platform::shell::Window;
using platform::shell::WindowSettings;

constexpr int kPort = 8443;
constexpr int kClosedPort = 8444;  // nothing listens there in the sandbox's own network

// The certificate the server presents. kPlain: no TLS at all.
enum class Cert { kPlain, kTrusted, kOtherName, kExpired, kSelfSigned };

// What the server does with each connection.
enum class Act {
  // Read only what comes first (a TLS client's hello), then:
  kResetAtHello,    // reset
  kCloseAtHello,    // close (FIN)
  kGarbageAtHello,  // send text that is not TLS, then close
  // Read the request, then:
  kReset,     // reset
  kClose,     // close without a reply
  kTruncate,  // send a head promising more body than follows, then close
  kGarbage,   // answer with text that is not HTTP
  kReply,     // answer with a complete HTTP reply of status `http_status`
};

struct OwnedFd {
  int fd = -1;
  explicit OwnedFd(int f) : fd(f) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
};

struct SslCtxFree {
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
  void operator()(SSL* s) const { SSL_free(s); }
};

// Runs the openssl tool; false when it fails.
bool openssl(const std::string& args) {
  return std::system(("openssl " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Makes the certificate for `cert` in `dir`: signed by the sandbox's CA (whose key lies next to
// its certificate) unless self-signed. Returns {certificate, key}.
std::expected<std::pair<std::string, std::string>, std::string> make_cert(Cert cert,
                                                                          const fs::path& dir) {
  if (cert == Cert::kTrusted) return std::pair{sandbox_cert(), sandbox_key()};
  const char* ca = std::getenv("ORVEK_E2E_CA");
  if (!ca) return std::unexpected(std::string("ORVEK_E2E_CA is not set"));
  fs::path ca_key = fs::path(ca).parent_path() / "ca.key";
  std::string key = (dir / "server.key").string();
  std::string crt = (dir / "server.crt").string();
  std::string csr = (dir / "server.csr").string();
  std::string ext = (dir / "server.ext").string();
  if (cert == Cert::kSelfSigned) {
    bool ok = openssl(
        "req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=app.orvek.example "
        "-addext subjectAltName=DNS:app.orvek.example -keyout " +
        key + " -out " + crt);
    if (!ok) return std::unexpected(std::string("openssl could not make a self-signed cert"));
    return std::pair{crt, key};
  }
  // An expired certificate ends a day before it starts (now).
  const char* name = cert == Cert::kOtherName ? "other-name.orvek.example" : "app.orvek.example";
  const char* days = cert == Cert::kExpired ? "-1" : "2";
  {
    std::FILE* f = std::fopen(ext.c_str(), "w");
    if (!f) return std::unexpected("cannot write " + ext);
    std::fprintf(f, "subjectAltName=DNS:%s\nextendedKeyUsage=serverAuth\n", name);
    std::fclose(f);
  }
  bool ok =
      openssl("req -newkey rsa:2048 -nodes -subj /CN=" + std::string(name) + " -keyout " + key +
              " -out " + csr) &&
      openssl("x509 -req -days " + std::string(days) + " -in " + csr + " -CA " + ca + " -CAkey " +
              ca_key.string() + " -CAcreateserial -extfile " + ext + " -out " + crt);
  if (!ok) return std::unexpected("openssl could not sign with " + ca_key.string());
  return std::pair{crt, key};
}

// A server on 127.0.0.1 that treats every connection the same scripted way, one at a time.
class ScriptedServer {
 public:
  static std::expected<std::unique_ptr<ScriptedServer>, std::string> start(
      int port, Act act, int http_status, std::optional<std::pair<std::string, std::string>> tls) {
    // A write to a client that already left must not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    auto server = std::unique_ptr<ScriptedServer>(new ScriptedServer(act, http_status));
    if (tls) {
      server->ctx_.reset(SSL_CTX_new(TLS_server_method()));
      if (!server->ctx_ ||
          SSL_CTX_use_certificate_chain_file(server->ctx_.get(), tls->first.c_str()) != 1 ||
          SSL_CTX_use_PrivateKey_file(server->ctx_.get(), tls->second.c_str(), SSL_FILETYPE_PEM) !=
              1) {
        return std::unexpected("cannot load " + tls->first);
      }
    }
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    server->listener_ = std::make_unique<OwnedFd>(fd);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0) {
      return std::unexpected("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    server->thread_ = std::thread([raw = server.get()] { raw->serve(); });
    return server;
  }

  ~ScriptedServer() {
    stopping_ = true;
    ::shutdown(listener_->fd, SHUT_RDWR);  // wakes accept()
    if (thread_.joinable()) thread_.join();
  }

 private:
  ScriptedServer(Act act, int http_status) : act_(act), http_status_(http_status) {}

  void serve() {
    while (!stopping_) {
      int fd = ::accept(listener_->fd, nullptr, nullptr);
      if (fd < 0) return;
      OwnedFd connection(fd);
      answer(connection.fd);
    }
  }

  void answer(int fd) {
    // Acting only after the client's first bytes are in keeps the outcome free of races: the
    // client is then waiting for the server, not still writing.
    if (act_ == Act::kResetAtHello || act_ == Act::kCloseAtHello || act_ == Act::kGarbageAtHello) {
      char hello[4096];
      if (::recv(fd, hello, sizeof hello, 0) <= 0) return;
      if (act_ == Act::kResetAtHello) return reset(fd);
      if (act_ == Act::kGarbageAtHello) ::send(fd, kGarbageText, sizeof kGarbageText - 1, 0);
      return;
    }
    std::unique_ptr<SSL, SslFree> ssl;
    if (ctx_) {
      ssl.reset(SSL_new(ctx_.get()));
      SSL_set_fd(ssl.get(), fd);
      // A client that refuses the certificate ends here.
      if (SSL_accept(ssl.get()) != 1) return ERR_clear_error();
    }
    auto send = [&](const std::string& text) {
      if (ssl)
        SSL_write(ssl.get(), text.data(), static_cast<int>(text.size()));
      else
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    };
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      int n = ssl ? SSL_read(ssl.get(), buffer, sizeof buffer)
                  : static_cast<int>(::recv(fd, buffer, sizeof buffer, 0));
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    switch (act_) {
      case Act::kReset:
        return reset(fd);
      case Act::kClose:
        break;
      case Act::kTruncate:
        send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n<p>cut");
        break;
      case Act::kGarbage:
        send(kGarbageText);
        break;
      default: {
        std::string body = "<p>status " + std::to_string(http_status_) + "</p>";
        send("HTTP/1.1 " + std::to_string(http_status_) +
             " Status\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\n\r\n" + body);
      }
    }
    if (ssl) SSL_shutdown(ssl.get());
  }

  // Closing with a zero linger time sends RST instead of FIN.
  static void reset(int fd) {
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }

  static constexpr char kGarbageText[] = "this is not a reply of any protocol\r\n\r\n";

  Act act_;
  int http_status_;
  std::unique_ptr<SSL_CTX, SslCtxFree> ctx_;
  std::unique_ptr<OwnedFd> listener_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};

struct Case {
  const char* name;
  const char* scheme;  // of the address the webview opens
  Cert cert;
  std::optional<Act> act;  // none: nothing listens on the port
  int http_status;
  bool success;
  int status;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class NavigationStatus : public ::testing::TestWithParam<Case> {};

TEST_P(NavigationStatus, ReportsTheFailureOfTheServer) {
  const Case& c = GetParam();
  ASSERT_TRUE(in_sandbox()) << "run inside scripts/e2e-sandbox";
  fs::path dir = fs::temp_directory_path() / ("nav-status-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::unique_ptr<ScriptedServer> server;
  int port = kClosedPort;
  if (c.act) {
    std::optional<std::pair<std::string, std::string>> tls;
    if (c.cert != Cert::kPlain) {
      auto made = make_cert(c.cert, dir);
      ASSERT_TRUE(made) << made.error();
      tls = *made;
    }
    auto started = ScriptedServer::start(kPort, *c.act, c.http_status, tls);
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
    port = kPort;
  }
  std::string url =
      std::string(c.scheme) + "://app.orvek.example:" + std::to_string(port) + "/page";

  std::optional<NavigationCompleted> first;
  std::shared_ptr<Window> window;
  auto authority = std::make_shared<TestAuthority>(std::set<std::string>{});
  auto code = run_shell(test_manifest(authority), nullptr, [&](App& app) {
    WindowSettings settings;
    settings.label = "main";
    settings.url = WebviewUrl::external(url);
    auto created = app.create_window(settings);
    if (!created) return std::expected<void, std::string>(std::unexpected(created.error()));
    window = *created;
    return window->webview()->with_native([&](NativeWebview& native) {
      native.disable_error_page();
      native.on_navigation_completed([&](const NavigationCompleted& completed) {
        if (first) return;
        first = completed;
        window->close();
      });
    });
  });
  server.reset();
  fs::remove_all(dir);
  ASSERT_TRUE(code) << code.error();
  ASSERT_NE(*code, kTimedOut) << "no navigation result for " << url;
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->success, c.success) << url;
  EXPECT_EQ(first->status, c.status) << url;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, NavigationStatus,
    ::testing::Values(
        Case{"CertificateForAnotherName", "https", Cert::kOtherName, Act::kReply, 200, false,
             web_error::kCertificateCommonNameIncorrect},
        Case{"ExpiredCertificate", "https", Cert::kExpired, Act::kReply, 200, false,
             web_error::kCertificateExpired},
        Case{"SelfSignedCertificate", "https", Cert::kSelfSigned, Act::kReply, 200, false,
             web_error::kCertificateIsInvalid},
        Case{"ClosedPort", "https", Cert::kPlain, std::nullopt, 0, false,
             web_error::kCannotConnect},
        Case{"ResetAfterTheRequest", "https", Cert::kTrusted, Act::kReset, 0, false,
             web_error::kConnectionReset},
        Case{"ResetAfterThePlainRequest", "http", Cert::kPlain, Act::kReset, 0, false,
             web_error::kConnectionReset},
        Case{"ClosedWithoutAReply", "https", Cert::kTrusted, Act::kClose, 0, false,
             web_error::kConnectionAborted},
        Case{"ReplyCutShort", "https", Cert::kTrusted, Act::kTruncate, 0, false,
             web_error::kConnectionAborted},
        Case{"ReplyNotHttp", "https", Cert::kTrusted, Act::kGarbage, 0, false,
             web_error::kErrorHttpInvalidServerResponse},
        Case{"PlainReplyNotHttp", "http", Cert::kPlain, Act::kGarbage, 0, false,
             web_error::kErrorHttpInvalidServerResponse},
        // A server that does not speak TLS on an https address. Whether it resets or closes,
        // the webview learns only that the peer did not perform the handshake.
        Case{"ResetDuringTheHandshake", "https", Cert::kPlain, Act::kResetAtHello, 0, false,
             web_error::kConnectionAborted},
        Case{"ClosedDuringTheHandshake", "https", Cert::kPlain, Act::kCloseAtHello, 0, false,
             web_error::kConnectionAborted},
        Case{"TextInsteadOfTheHandshake", "https", Cert::kPlain, Act::kGarbageAtHello, 0, false,
             web_error::kErrorHttpInvalidServerResponse},
        // Any complete HTTP reply is a successful navigation.
        Case{"Ok", "https", Cert::kTrusted, Act::kReply, 200, true, 0},
        Case{"NotFound", "https", Cert::kTrusted, Act::kReply, 404, true, 0},
        Case{"ServerError", "https", Cert::kTrusted, Act::kReply, 500, true, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvek::e2e
