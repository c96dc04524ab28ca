/*
 * Runs an httplib TLS server on a thread of its own and answers each request from a table of
 * replies keyed by path. Handlers run on the library's threads while the test calls in from its
 * own, so the table, the record and the release flag share one mutex. Certificates come from the
 * openssl command on first use and serve every server in the process. Destruction first frees the
 * stalled handlers, then stops the server and joins its thread.
 */
#include "tests/http/https_test_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "build_settings.h"

namespace orvek::testing {
namespace {

namespace fs = std::filesystem;

// Command output is discarded, so a failure shows only the command that was run.
void sh(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("test set-up failed: " + command);
  }
}

// A CA, a server certificate it signs, and an unrelated CA; made once per process.
struct Certificates {
  fs::path dir;
  std::string ca, foreign_ca, cert, key;

  Certificates() {
    char pattern[] = "/tmp/orvek-https-test-XXXXXX";
    dir = ::mkdtemp(pattern);
    const std::string d = dir.string();
    // -nodes leaves the keys without a passphrase, so neither openssl nor the server has to ask
    // for one.
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    for (const char* name : {"ca", "foreign"}) {
      sh("openssl req -x509" + ec + " -keyout " + d + "/" + name + ".key -out " + d + "/" + name +
         ".pem -days 2 -subj '/CN=Orvek Test " + name +
         "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign");
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // openssl reads it.
    std::ofstream(d + "/ext.cnf") << "subjectAltName=DNS:" << build::kWebHost
                                  << ",IP:127.0.0.1\nextendedKeyUsage=serverAuth\n";
    sh("openssl req" + ec + " -keyout " + d + "/server.key -out " + d +
       "/server.csr -subj /CN=" + std::string(build::kWebHost));
    // The alternative names are given here through the extension file, since signing needs the CA
    // pair made above and the request carries only a subject.
    sh("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
       "/ca.key -CAcreateserial -days 2 -extfile " + d + "/ext.cnf -out " + d + "/server.pem");
    ca = d + "/ca.pem";
    foreign_ca = d + "/foreign.pem";
    cert = d + "/server.pem";
    key = d + "/server.key";
  }
  ~Certificates() {
    // The error_code overload keeps a failed clean-up from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

// The static is built on the first call, also when several threads arrive at once, and removed
// with its directory at process exit.
const Certificates& certificates() {
  static const Certificates made;
  return made;
}

// Taking unsigned char matters: std::tolower is undefined for negative values, which bytes above
// 127 could be as plain char.
std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

struct HttpsTestServer::Impl {
  httplib::SSLServer server{certificates().cert.c_str(), certificates().key.c_str()};
  mutable std::mutex mutex;
  std::condition_variable released_cv;
  bool released = false;
  std::map<std::string, Reply> replies;
  std::vector<RecordedRequest> recorded;

  // Holds a stalled reply until the server goes away (or a minute passes).
  void wait_for_release() {
    std::unique_lock lock(mutex);
    // The predicate covers a release that came before the wait as well as spurious wake-ups. The
    // mutex is free while waiting, so other requests go on.
    released_cv.wait_for(lock, std::chrono::minutes(1), [&] { return released; });
  }

  void handle(const httplib::Request& request, httplib::Response& response) {
    // The reply is copied under the lock and used after it is dropped. Holding on would deadlock,
    // as wait_for_release takes the same mutex.
    Reply reply;
    {
      std::lock_guard lock(mutex);
      RecordedRequest record{request.method, request.path, {}, request.body};
      for (const auto& [name, value] : request.headers) {
        // The server library adds the socket's addresses as pseudo-headers.
        static constexpr std::string_view kAdded[] = {"remote_addr", "remote_port", "local_addr",
                                                      "local_port"};
        const std::string key = lower(name);
        if (std::ranges::find(kAdded, key) == std::end(kAdded)) record.headers.emplace(key, value);
      }
      // Recorded before the lookup, so requests answered with 404 are in the record too.
      recorded.push_back(std::move(record));
      auto found = replies.find(request.path);
      if (found == replies.end()) {
        response.status = 404;
        return;
      }
      reply = found->second;
    }
    response.status = reply.status;
    if (!reply.location.empty()) response.set_header("Location", reply.location);
    switch (reply.mode) {
      case Reply::Mode::kNormal:
        response.set_content(reply.body, "application/json");
        return;
      case Reply::Mode::kNeverAnswer:
        wait_for_release();
        return;
      // One byte more than the body keeps the announced length above zero even for an empty one;
      // `{}` announces 3.
      case Reply::Mode::kStallAfterHead:
        // The head goes out with a Content-Length, then no byte of the body.
        response.set_content_provider(reply.body.size() + 1, "application/json",
                                      [this](std::size_t, std::size_t, httplib::DataSink&) {
                                        wait_for_release();
                                        return false;
                                      });
        return;
      // The provider runs after handle has returned, so it owns a copy of the body. It writes
      // everything at offset 0 and refuses the next call.
      case Reply::Mode::kShortBodyThenClose:
        // Refusing to go on after the first chunk makes the server drop the connection.
        response.set_content_provider(
            reply.body.size() + 100, "application/json",
            [body = reply.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              if (offset == 0 && !body.empty()) return sink.write(body.data(), body.size());
              return false;
            });
        return;
    }
  }
};

HttpsTestServer::HttpsTestServer() : impl_(std::make_unique<Impl>()) {
  auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    impl_->handle(request, response);
  };
  impl_->server.Get(".*", handler);
  impl_->server.Post(".*", handler);
  // Accepted sockets inherit TCP_NODELAY from the listener. Without it the
  // body, written after the head, can wait for a delayed ACK (about 40 ms).
  impl_->server.set_socket_options([](int sock) {
    // Setting a callback replaces the library's own default options, so they are applied here
    // first.
    httplib::default_socket_options(sock);
    int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  });
  impl_->server.set_keep_alive_timeout(1);
  impl_->server.set_keep_alive_max_count(100000);  // keep connections for the benchmark
  port_ = impl_->server.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: no port");
  // Binding came first, so the port is known before the thread starts; the call on the thread
  // blocks until stop.
  thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
  // stop() is lost on a server that has not begun to listen yet.
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpsTestServer::~HttpsTestServer() {
  {
    // Release comes before stop and join, which would otherwise wait on a stalled handler for up
    // to a minute. Setting the flag under the mutex means no waiter can miss it between its check
    // and its sleep.
    std::lock_guard lock(impl_->mutex);
    impl_->released = true;
  }
  impl_->released_cv.notify_all();
  impl_->server.stop();
  thread_.join();
}

const std::string& HttpsTestServer::ca_file() const { return certificates().ca; }
const std::string& HttpsTestServer::foreign_ca_file() const { return certificates().foreign_ca; }

// A second call for the same path replaces the reply; a request already being answered keeps its
// copy.
void HttpsTestServer::answer(const std::string& path, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->replies[path] = std::move(reply);
}

std::vector<RecordedRequest> HttpsTestServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

}  // namespace orvek::testing
