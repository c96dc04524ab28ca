/*
 * Lends pooled transfers to requests and takes them back afterwards. Client::send pops an idle
 * transfer or makes one, starts it, and moves it into the Response with a shared reference to the
 * pool. Reading the body or dropping the Response stops the transfer and returns it. Sharing the
 * pool lets a Response outlive its Client. The pool mutex guards only the idle list, so network
 * waits run outside it.
 */
#include "platform/http/client.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/http/transfer.h"

namespace orvek::platform::http {
namespace {

// Idle transfers kept for their connections; more are made on demand.
constexpr std::size_t kMaxIdleTransfers = 4;

std::expected<void, Error> init_curl_once() {
  // A function-local static is initialized once even when threads race here; a failure is kept and
  // returned to later callers too.
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (result != CURLE_OK) {
    return std::unexpected(Error{Error::Kind::kSetup, curl_easy_strerror(result)});
  }
  return {};
}

}  // namespace

Response::Response(std::unique_ptr<Transfer> transfer, std::shared_ptr<TransferPool> pool,
                   int status, std::chrono::milliseconds body_timeout)
    : transfer_(std::move(transfer)),
      pool_(std::move(pool)),
      status_(status),
      body_timeout_(body_timeout) {}

Response::Response(Response&&) noexcept = default;

Response& Response::operator=(Response&& other) noexcept {
  if (this != &other) {
    // Must run before the moves, while pool_ is still the pool that the current transfer came
    // from.
    release();
    transfer_ = std::move(other.transfer_);
    pool_ = std::move(other.pool_);
    status_ = other.status_;
    body_timeout_ = other.body_timeout_;
  }
  return *this;
}

Response::~Response() { release(); }

std::expected<std::string, Error> Response::read_body() {
  if (!transfer_) return std::unexpected(Error{Error::Kind::kTransport, "body already read"});
  // The body is taken before release, because stop clears it. A failed read releases too, so a
  // retry gets "body already read".
  auto body = transfer_->finish(body_timeout_);
  release();
  return body;
}

void Response::release() {
  if (!transfer_) return;
  transfer_->stop();
  std::lock_guard lock(pool_->mutex);
  // With four already idle the push is skipped, and the reset below destroys the transfer with its
  // connections.
  if (pool_->idle.size() < kMaxIdleTransfers) pool_->idle.push_back(std::move(transfer_));
  transfer_.reset();
}

std::expected<std::unique_ptr<Client>, Error> Client::create(ClientOptions options) {
  if (auto ready = init_curl_once(); !ready) return std::unexpected(ready.error());
  // A first handle proves that the library can make them at all.
  auto first = Transfer::create();
  if (!first) return std::unexpected(first.error());
  std::unique_ptr<Client> client(new Client(std::move(options)));
  client->pool_->idle.push_back(std::move(*first));
  return client;
}

Client::Client(ClientOptions options)
    : options_(std::move(options)), pool_(std::make_shared<TransferPool>()) {}

Client::~Client() = default;

std::expected<Response, Error> Client::send(const Request& request) {
  std::unique_ptr<Transfer> transfer;
  {
    std::lock_guard lock(pool_->mutex);
    if (!pool_->idle.empty()) {
      transfer = std::move(pool_->idle.back());
      pool_->idle.pop_back();
    }
  }
  if (!transfer) {
    auto made = Transfer::create();
    if (!made) return std::unexpected(made.error());
    transfer = std::move(*made);
  }
  auto status = transfer->start(options_, request);
  if (!status) {
    // start can fail with lists, body and options partly set, so they are cleared before the
    // transfer is pooled.
    transfer->stop();
    std::lock_guard lock(pool_->mutex);
    if (pool_->idle.size() < kMaxIdleTransfers) pool_->idle.push_back(std::move(transfer));
    return std::unexpected(status.error());
  }
  return Response(std::move(transfer), pool_, *status, options_.body_timeout);
}

}  // namespace orvek::platform::http
