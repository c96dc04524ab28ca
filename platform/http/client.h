// A blocking HTTPS client over libcurl.
//
// A request has two time limits: one for sending it and receiving the head of
// the reply (`Client::send`), and one for reading the body, counted from the
// start of the read (`Response::read_body`). TLS certificates and host names
// are always verified; redirects are never followed (a 3xx is an answer like
// any other), so a credential header never travels to another address.
//
// Threading: a Client may be used from any number of threads at once; a
// Response belongs to the thread that reads it. Nothing here logs, and no
// error text carries a header value or a body.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/error.h"

namespace orvek::platform::http {

struct ClientOptions {
  std::optional<std::string> user_agent;                     // none: no User-Agent header
  std::optional<std::chrono::milliseconds> connect_timeout;  // none: the head limit alone
  std::chrono::milliseconds head_timeout{std::chrono::seconds(30)};
  std::chrono::milliseconds body_timeout{std::chrono::seconds(30)};

  // Transport settings for a network the system does not describe, such as a
  // loopback server with its own CA: a PEM file of trust anchors used instead
  // of the system's, and libcurl CONNECT_TO entries
  // ("HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT") that send a host's
  // connections to another address while its name is still verified.
  std::optional<std::string> ca_file;
  std::vector<std::string> connect_to;
};

struct Header {
  std::string name;
  std::string value;
  bool sensitive = false;  // a credential: its bytes are wiped once the request is done
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  std::string body;  // sent as is (with its Content-Length) when not empty or when POST
};

class Transfer;
struct TransferPool;

// The head of a reply; the body is read on demand. Dropping an unread
// response abandons the rest of the transfer.
class Response {
 public:
  Response(Response&&) noexcept;
  Response& operator=(Response&&) noexcept;
  ~Response();

  int status() const { return status_; }

  // Reads the rest of the body within the client's body limit, counted from now.
  std::expected<std::string, Error> read_body();

 private:
  friend class Client;
  Response(std::unique_ptr<Transfer> transfer, std::shared_ptr<TransferPool> pool, int status,
           std::chrono::milliseconds body_timeout);
  void release();

  std::unique_ptr<Transfer> transfer_;
  std::shared_ptr<TransferPool> pool_;
  int status_ = 0;
  std::chrono::milliseconds body_timeout_{};
};

class Client {
 public:
  static std::expected<std::unique_ptr<Client>, Error> create(ClientOptions options);
  ~Client();

  // Sends the request and waits for the head of the reply, within the head limit.
  std::expected<Response, Error> send(const Request& request);

  const ClientOptions& options() const { return options_; }

 private:
  explicit Client(ClientOptions options);

  ClientOptions options_;
  std::shared_ptr<TransferPool> pool_;
};

}  // namespace orvek::platform::http
