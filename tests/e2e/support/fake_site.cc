/*
 * Runs an HTTPS server on a background thread and answers GET and POST requests from a table keyed
 * by host name and path. Starting loads the certificate and binds the port on the caller's thread,
 * so either failure comes back as an error before the thread exists. Incoming requests are logged
 * first and then matched to a handler. The table and the log are shared between the test and the
 * server under one mutex.
 */
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include "tests/e2e/support/fake_site.h"

#include <httplib.h>

#include <cstdlib>

namespace orvek::e2e {

// An unset variable and an empty one both come out as an empty string, so in_sandbox() refuses
// both.
std::string sandbox_cert() {
  const char* v = std::getenv("ORVEK_E2E_CERT");
  return v ? v : "";
}

std::string sandbox_key() {
  const char* v = std::getenv("ORVEK_E2E_KEY");
  return v ? v : "";
}

bool in_sandbox() { return !sandbox_cert().empty() && !sandbox_key().empty(); }

struct FakeSite::Impl {
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  mutable std::mutex mutex;
  std::map<std::pair<std::string, std::string>, SiteHandler> handlers;
  std::vector<SiteRequest> seen;

  void serve(const httplib::Request& req, httplib::Response& res) {
    SiteRequest request;
    std::string host = req.get_header_value("Host");
    // "app.orvek.example:443" has its colon at 17, so 17 characters are kept; without a colon,
    // find() gives npos and the whole value stays.
    request.host = host.substr(0, host.find(':'));
    request.path = req.path;
    request.method = req.method;
    request.body = req.body;
    // When a header name repeats, emplace keeps its first value.
    for (const auto& [k, v] : req.headers) request.headers.emplace(k, v);
    auto q = req.target.find('?');
    if (q != std::string::npos) request.query = req.target.substr(q + 1);
    SiteHandler handler;
    {
      // The handler is copied under the lock but runs after its release, so one that blocks does
      // not hold up handle(), requests() or other lookups. Requests that end in a 404 are logged
      // too.
      std::lock_guard lock(mutex);
      seen.push_back(request);
      auto it = handlers.find({request.host, request.path});
      if (it != handlers.end()) handler = it->second;
    }
    if (!handler) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    SiteResponse out = handler(request);
    res.status = out.status;
    for (auto& [k, v] : out.headers) res.set_header(k, v);
    res.set_content(out.body, out.content_type);
  }
};

FakeSite::FakeSite(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::expected<std::unique_ptr<FakeSite>, std::string> FakeSite::start(std::string address,
                                                                      int port) {
  if (!in_sandbox()) {
    return std::unexpected(std::string("not inside scripts/e2e-sandbox (no ORVEK_E2E_CERT)"));
  }
  auto impl = std::make_unique<Impl>();
  impl->server = std::make_unique<httplib::SSLServer>(sandbox_cert().c_str(),
                                                      sandbox_key().c_str());
  if (!impl->server->is_valid()) {
    return std::unexpected(std::string("the test certificate could not be loaded"));
  }
  // The pointer stays valid when ownership moves into the FakeSite, because the Impl itself stays
  // where it is on the heap.
  Impl* raw = impl.get();
  auto serve = [raw](const httplib::Request& req, httplib::Response& res) { raw->serve(req, res); };
  impl->server->Get(".*", serve);
  impl->server->Post(".*", serve);
  if (!impl->server->bind_to_port(address, port)) {
    return std::unexpected("cannot listen on " + address + ":" + std::to_string(port));
  }
  impl->thread = std::thread([raw] { raw->server->listen_after_bind(); });
  return std::unique_ptr<FakeSite>(new FakeSite(std::move(impl)));
}

FakeSite::~FakeSite() {
  impl_->server->stop();
  // The thread still uses the Impl, so it must finish before impl_ is destroyed.
  if (impl_->thread.joinable()) impl_->thread.join();
}

void FakeSite::handle(std::string host, std::string path, SiteHandler handler) {
  std::lock_guard lock(impl_->mutex);
  // Registering the same host and path again replaces the handler; a request already being
  // answered keeps its copy.
  impl_->handlers[{std::move(host), std::move(path)}] = std::move(handler);
}

void FakeSite::page(std::string host, std::string path, std::string html) {
  handle(std::move(host), std::move(path),
         [html = std::move(html)](const SiteRequest&) { SiteResponse r;
           r.body = html;
           return r; });
}

std::vector<SiteRequest> FakeSite::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->seen;
}

}  // namespace orvek::e2e
