// A fake web site over HTTPS on 127.0.0.1:443, with the certificate that scripts/e2e-sandbox
// made. Pages are registered per host and path before or while the site runs.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvek::e2e {

struct SiteRequest {
  std::string host;  // without the port
  std::string path;
  std::string query;
  std::string method;
  std::string body;
  std::map<std::string, std::string> headers;
};

struct SiteResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

using SiteHandler = std::function<SiteResponse(const SiteRequest&)>;

class FakeSite {
 public:
  // Listens on `address`:`port`; an error when the sandbox's certificate is missing or the
  // port is taken.
  static std::expected<std::unique_ptr<FakeSite>, std::string> start(
      std::string address = "127.0.0.1", int port = 443);
  ~FakeSite();

  // Answers requests for `host` and `path` (the path without the query).
  void handle(std::string host, std::string path, SiteHandler handler);
  void page(std::string host, std::string path, std::string html);
  // Requests seen so far, in order.
  std::vector<SiteRequest> requests() const;

 private:
  struct Impl;
  explicit FakeSite(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The sandbox's server certificate and key; empty outside the sandbox.
std::string sandbox_cert();
std::string sandbox_key();
bool in_sandbox();

}  // namespace orvek::e2e
