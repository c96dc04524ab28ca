// A real HTTPS server on 127.0.0.1 inside the test process, with a CA made at
// start-up. Its certificate names the web application host and 127.0.0.1.
// It records every request it receives and answers each path as told,
// including the faults a live server cannot be made to show on demand: a reply
// that stalls after its head, one that never comes, and one whose connection
// closes part way through its body.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvek::testing {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> headers;  // names lower-cased
  std::string body;
};

struct Reply {
  // kShortBodyThenClose: the head promises 100 bytes more than `body`, the body
  // follows and the connection closes.
  enum class Mode { kNormal, kStallAfterHead, kNeverAnswer, kShortBodyThenClose };
  int status = 200;
  std::string body;
  Mode mode = Mode::kNormal;
  std::string location;  // sent as the Location header when not empty
};

class HttpsTestServer {
 public:
  HttpsTestServer();
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  int port() const { return port_; }
  const std::string& ca_file() const;
  // A CA file the server's certificate does not chain to.
  const std::string& foreign_ca_file() const;

  // Answers every GET and POST on `path` with `reply`; other paths answer 404.
  void answer(const std::string& path, Reply reply);
  std::vector<RecordedRequest> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace orvek::testing
