/*
 * Runs one HTTP exchange at a time by driving a libcurl multi handle from the calling thread.
 * start copies the request into members, configures the easy handle and drives until the final
 * head is in; finish drives the same exchange to its end and moves the body out. The callbacks run
 * inside drive and report through head_done_ and body_, while drive records completion in
 * finished_ and result_. stop must come between two exchanges, since it detaches the easy handle
 * and clears this state.
 */
#include "platform/http/transfer.h"

#include <string.h>

#include <algorithm>
#include <cstring>

#include "platform/http/header_check.h"

namespace orvek::platform::http {
namespace {

void wipe(std::string& text) {
  // Growing to the full capacity first brings bytes beyond the current length, left by longer
  // earlier contents, into the range that is overwritten.
  text.resize(text.capacity());
  explicit_bzero(text.data(), text.size());
  text.clear();
}

Error invalid(std::string message) {
  return Error{Error::Kind::kInvalidRequest, std::move(message)};
}

Error::Kind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return Error::Kind::kConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return Error::Kind::kTimeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return Error::Kind::kTls;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Error::Kind::kInvalidRequest;
    default:
      return Error::Kind::kTransport;
  }
}

}  // namespace

void SlistWipeFree::operator()(curl_slist* list) const {
  for (curl_slist* node = list; node != nullptr; node = node->next) {
    explicit_bzero(node->data, std::strlen(node->data));
  }
  curl_slist_free_all(list);
}

std::expected<std::unique_ptr<Transfer>, Error> Transfer::create() {
  std::unique_ptr<CURLM, MultiCleanup> multi(curl_multi_init());
  std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
  // When just one of the two handles was made, its unique_ptr frees it on this return.
  if (!multi || !easy) return std::unexpected(Error{Error::Kind::kSetup, "curl handle allocation"});
  return std::unique_ptr<Transfer>(new Transfer(multi.release(), easy.release()));
}

Transfer::Transfer(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {}

Transfer::~Transfer() { stop(); }

void Transfer::stop() {
  // start can fail before the handle is added, so added_ tells whether there is anything to
  // detach. Detaching comes first, so that libcurl no longer works on the exchange when its data
  // goes away.
  if (added_) curl_multi_remove_handle(multi_.get(), easy_.get());
  added_ = false;
  // Drops the option pointers into headers_, connect_to_ and request_body_ before those are freed
  // or wiped. Connections live in the multi handle and survive the reset.
  curl_easy_reset(easy_.get());
  headers_.reset();
  connect_to_.reset();
  wipe(request_body_);
  body_.clear();
  head_done_ = false;
  finished_ = false;
  result_ = CURLE_OK;
  error_text_[0] = '\0';
}

Error Transfer::error_of(CURLcode code) const {
  std::string message = curl_easy_strerror(code);
  if (error_text_[0] != '\0') {
    message += ": ";
    message += error_text_;
  }
  return Error{kind_of(code), std::move(message)};
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  const std::string_view line(data, size * count);
  // The blank line closes a head; an interim 1xx head is followed by another.
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(transfer->easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    // After a 103 head the flag stays false and the wait goes on; the blank line after a following
    // 200 head sets it.
    if (status >= 200) transfer->head_done_ = true;
  }
  // Returning any other count would make libcurl abort the transfer with a write error.
  return size * count;
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  // Body bytes can arrive in the same round as the head, while start is still driving; they wait
  // here for finish.
  static_cast<Transfer*>(self)->body_.append(data, size * count);
  return size * count;
}

std::expected<int, Error> Transfer::start(const ClientOptions& options, const Request& request) {
  HeaderList headers;
  for (const Header& header : request.headers) {
    if (!is_valid_header_name(header.name)) return std::unexpected(invalid("bad header name"));
    if (!is_valid_header_value(header.value)) {
      return std::unexpected(invalid("header " + header.name + " holds a control character"));
    }
    std::string line = header.name + ": " + header.value;
    // The append copies the line. On failure it returns null and leaves the old list intact, still
    // owned by headers. On success the old pointer must be released before the reset, which would
    // otherwise free nodes that belong to the grown list.
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    wipe(line);
    if (grown == nullptr) return std::unexpected(Error{Error::Kind::kSetup, "header list"});
    (void)headers.release();
    headers.reset(grown);
  }
  // libcurl would otherwise hold back a larger body for a "100 Continue".
  curl_slist* grown = curl_slist_append(headers.get(), "Expect:");
  if (grown == nullptr) return std::unexpected(Error{Error::Kind::kSetup, "header list"});
  (void)headers.release();
  headers.reset(grown);
  headers_ = std::move(headers);

  for (const std::string& entry : options.connect_to) {
    curl_slist* more = curl_slist_append(connect_to_.get(), entry.c_str());
    if (more == nullptr) return std::unexpected(Error{Error::Kind::kSetup, "connect-to list"});
    (void)connect_to_.release();
    connect_to_.reset(more);
  }

  CURL* easy = easy_.get();
  request_body_.reserve(request.body.size());
  // libcurl does not copy CURLOPT_POSTFIELDS data, and sending may go on after the caller's
  // request is gone, so the body has to live in a member.
  request_body_.append(request.body);
  CURLcode set = CURLE_OK;
  // Keeps the first failure and skips the options after it, so one check after the last option
  // covers them all.
  auto opt = [&](CURLoption option, auto value) {
    if (set == CURLE_OK) set = curl_easy_setopt(easy, option, value);
  };
  opt(CURLOPT_URL, request.url.c_str());
  // Keeps libcurl from using signals for timeouts, which would be unsafe with several threads.
  opt(CURLOPT_NOSIGNAL, 1L);
  opt(CURLOPT_ERRORBUFFER, error_text_);
  opt(CURLOPT_FOLLOWLOCATION, 0L);
  opt(CURLOPT_SSL_VERIFYPEER, 1L);
  opt(CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps a proxy's reply to CONNECT away from on_header, which then sees only the server's own
  // head lines.
  opt(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // libcurl stores this pointer without copying the list, so headers_ must stay alive until stop.
  opt(CURLOPT_HTTPHEADER, headers_.get());
  opt(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  opt(CURLOPT_HEADERDATA, this);
  opt(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  opt(CURLOPT_WRITEDATA, this);
  if (options.user_agent) opt(CURLOPT_USERAGENT, options.user_agent->c_str());
  if (options.connect_timeout) {
    opt(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout->count()));
  }
  if (options.ca_file) opt(CURLOPT_CAINFO, options.ca_file->c_str());
  if (connect_to_) opt(CURLOPT_CONNECT_TO, connect_to_.get());
  // POSTFIELDS implies POST, and CUSTOMREQUEST replaces only the method word. A PUT with 5 bytes
  // therefore sets CUSTOMREQUEST to PUT and the size to 5; a GET with a body takes the same path.
  if (request.method == "GET" && request_body_.empty()) {
    opt(CURLOPT_HTTPGET, 1L);
  } else {
    if (request.method != "POST") opt(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    opt(CURLOPT_POSTFIELDS, request_body_.data());
    // An explicit size keeps libcurl from measuring with strlen, so a body holding zero bytes is
    // sent whole.
    opt(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_body_.size()));
  }
  if (set != CURLE_OK) return std::unexpected(error_of(set));

  const auto deadline = std::chrono::steady_clock::now() + options.head_timeout;
  if (curl_multi_add_handle(multi_.get(), easy) != CURLM_OK) {
    return std::unexpected(Error{Error::Kind::kSetup, "curl multi add"});
  }
  added_ = true;
  if (auto driven = drive(Until::kHead, deadline); !driven) return std::unexpected(driven.error());
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return static_cast<int>(status);
}

std::expected<std::string, Error> Transfer::finish(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // If the exchange already ended during start, finished_ is still set and drive returns after one
  // round, with the stored failure if there was one.
  if (auto driven = drive(Until::kEnd, deadline); !driven) return std::unexpected(driven.error());
  return std::move(body_);
}

std::expected<void, Error> Transfer::drive(Until until,
                                           std::chrono::steady_clock::time_point deadline) {
  using std::chrono::milliseconds;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
      return std::unexpected(Error{Error::Kind::kTransport, "curl multi perform"});
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
      if (message->msg == CURLMSG_DONE) {
        // curl_multi_info_read hands out each message once, so the outcome is stored for a later
        // drive call.
        finished_ = true;
        result_ = message->data.result;
      }
    }
    // A head that arrived is answered even when the connection broke right
    // after it, in the same round: its status decides whether the body is
    // wanted at all, and the failure stays in result_ for the body read.
    if (until == Until::kHead && head_done_) return {};
    if (finished_ && result_ != CURLE_OK) return std::unexpected(error_of(result_));
    if (finished_) return {};

    // The cast drops fractions: 0.4 ms left becomes 0 and counts as expired. The check follows the
    // round above, so a reply completed in that round succeeds even past the deadline.
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= milliseconds(0)) {
      return std::unexpected(Error{Error::Kind::kTimeout,
                                   until == Until::kHead ? "no reply head within the time limit"
                                                         : "body not read within the time limit"});
    }
    // Wake at least once a second so the deadline is seen even when curl
    // asks for a longer wait.
    const int wait = static_cast<int>(std::min(left + milliseconds(1), milliseconds(1000)).count());
    // Returns early on socket activity. With 250 ms left the wait is at most 251 ms, with 5 s left
    // 1000 ms; the extra millisecond makes up for the dropped fraction.
    if (curl_multi_poll(multi_.get(), nullptr, 0, wait, nullptr) != CURLM_OK) {
      return std::unexpected(Error{Error::Kind::kTransport, "curl multi poll"});
    }
  }
}

}  // namespace orvek::platform::http
