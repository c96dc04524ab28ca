// Prints one JSON line: the time of one refresh_tokens call and of a plain
// libcurl POST with the same body and headers to the same loopback HTTPS
// server, both over a kept connection, measured in alternating rounds; and
// their ratio. Goal: ratio within 1.1.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "build_settings.h"
#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/net/requests.h"
#include "tests/http/https_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
// Each round yields one mean over 50 requests, and the result is the median of 60 such means, so a
// few disturbed rounds hardly move it. That makes 3000 measured requests per side.
constexpr int kRounds = 60;
constexpr int kPerRound = 50;
constexpr const char* kReply =
    R"({"token":"access-token-0123456789","refreshToken":"refresh-0123456789"})";
constexpr const char* kRefresh = "refresh-token-0123456789abcdef";

// libcurl may deliver a body in several pieces, so this appends. Returning anything but the full
// byte count would make libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Sorts its own copy. For an even count it takes the upper of the two middle values, index 30 of
// 60, and it needs at least one value.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  using namespace orvek;
  testing::HttpsTestServer server;
  testing::Reply answer;
  answer.body = kReply;
  server.answer("/api/auth/refresh", answer);
  // In libcurl's connect-to form, the first host and port are those of the URL and the second pair
  // is where the connection really goes. The URL and the certificate check keep the real host name
  // while the traffic stays on loopback.
  const std::string connect_to =
      std::string(build::kWebHost) + ":443:127.0.0.1:" + std::to_string(server.port());

  // Starts from the sign-in client's own options and changes just the certificate file and the
  // destination, so the measured client otherwise keeps its usual settings.
  platform::http::ClientOptions options = shared_signin::net::signin_client_options();
  options.ca_file = server.ca_file();
  options.connect_to = {connect_to};
  auto client = platform::http::Client::create(options).value();

  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* easy = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  // A header name with nothing after the colon tells libcurl to leave that header out.
  headers = curl_slist_append(headers, "Expect:");
  curl_slist* resolve = curl_slist_append(nullptr, connect_to.c_str());
  const std::string url = "https://" + std::string(build::kWebHost) + "/api/auth/refresh";
  const std::string body = std::string(R"({"refreshToken":")") + kRefresh + "\"}";
  std::string reply;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "OrvekDesktop-Signin/0.1.0");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 4000L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 8000L);
  curl_easy_setopt(easy, CURLOPT_CAINFO, server.ca_file().c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECT_TO, resolve);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps this pointer without copying the body, so body must outlive the last request.
  // The same goes for the two header and connect lists, freed only at the end.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);

  auto ours = [&] { return shared_signin::net::refresh_tokens(*client, kRefresh).has_value(); };
  // Reuses one handle, which lets libcurl keep the connection open between calls. The reply is
  // cleared first because collect only appends, and a leftover body would fail the comparison.
  auto plain = [&] {
    reply.clear();
    long status = 0;
    const bool ok = curl_easy_perform(easy) == CURLE_OK;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return ok && status == 200 && reply == kReply;
  };
  // One failed request ends the program, since its duration would distort the mean of the round.
  auto round = [](auto& request) {
    const auto start = Clock::now();
    for (int i = 0; i < kPerRound; ++i) {
      if (!request()) {
        std::fprintf(stderr, "request %d failed\n", i);
        std::exit(1);
      }
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kPerRound;
  };

  round(plain);  // warm both connections up
  round(ours);
  std::vector<double> ours_us, plain_us;
  for (int r = 0; r < kRounds; ++r) {
    ours_us.push_back(round(ours));
    plain_us.push_back(round(plain));
  }
  const double o = median(ours_us), p = median(plain_us);
  std::printf(
      "{\"bench\":\"signin_api\",\"requests_per_side\":%d,\"signin_us\":%.1f,\"plain_curl_us\":%."
      "1f,"
      "\"ratio\":%.3f}\n",
      kRounds * kPerRound, o, p, o / p);

  curl_slist_free_all(headers);
  curl_slist_free_all(resolve);
  curl_easy_cleanup(easy);
  return 0;
}
