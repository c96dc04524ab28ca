// One libcurl transfer at a time on an easy handle in a multi handle of its
// own. The multi handle keeps the connection cache, so a transfer taken again
// from the pool reuses its connection. Internal to this folder.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/client.h"
#include "platform/http/error.h"

namespace orvek::platform::http {

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Frees a header list after wiping every line: lines may carry credentials.
struct SlistWipeFree {
  void operator()(curl_slist* list) const;
};
using HeaderList = std::unique_ptr<curl_slist, SlistWipeFree>;

class Transfer {
 public:
  static std::expected<std::unique_ptr<Transfer>, Error> create();
  ~Transfer();

  // Sets the request up and drives it until the final head has arrived.
  std::expected<int, Error> start(const ClientOptions& options, const Request& request);
  // Drives the started transfer to its end and hands over the body.
  std::expected<std::string, Error> finish(std::chrono::milliseconds limit);
  // Ends the transfer (abandoning what is left) so the handle can be reused.
  void stop();

 private:
  Transfer(CURLM* multi, CURL* easy);
  enum class Until { kHead, kEnd };
  std::expected<void, Error> drive(Until until, std::chrono::steady_clock::time_point deadline);
  Error error_of(CURLcode code) const;
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);

  std::unique_ptr<CURLM, MultiCleanup> multi_;
  std::unique_ptr<CURL, EasyCleanup> easy_;
  HeaderList headers_;
  HeaderList connect_to_;
  std::string request_body_;
  std::string body_;
  char error_text_[CURL_ERROR_SIZE] = {};
  bool added_ = false;
  bool head_done_ = false;
  bool finished_ = false;
  CURLcode result_ = CURLE_OK;
};

struct TransferPool {
  std::mutex mutex;
  std::vector<std::unique_ptr<Transfer>> idle;
};

}  // namespace orvek::platform::http
