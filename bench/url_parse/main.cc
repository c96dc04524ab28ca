// Parses a fixed mix of panel-like addresses and prints one JSON line with
// the rate. A figure, never an assertion.
#include <chrono>
#include <cstdio>
#include <string_view>

#include "platform/url/url.h"

int main() {
  using orvek::platform::url::Url;
  static constexpr std::string_view kMix[] = {
      "https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13",
      "https://app.orvek.example/app/ternavo/settings#profile",
      "https://id.orvek.example/sign-in?next=%2Fapp%2Fternavo",
      "https://cdn.orvek.example/assets/app.3f2a1b.js",
      "https://APP.ORVEK.EXAMPLE:443/app/./ternavo/../ternavo",
      "https://app.orvek.example/api/sso/ticket",
      "http://127.0.0.1:8080/local",
      "https://app.orvek.example/p?q=a b&r=%7B%7D",
  };
  constexpr int kRounds = 200000;
  std::size_t sink = 0;
  // Warm-up, then the measured rounds.
  for (int r = 0; r < 1000; ++r) {
    for (auto input : kMix) sink += Url::parse(input)->hostname().size();
  }
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < kRounds; ++r) {
    for (auto input : kMix) sink += Url::parse(input)->hostname().size();
  }
  auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double count = static_cast<double>(kRounds) * std::size(kMix);
  std::printf("{\"name\":\"url_parse\",\"urls_per_second\":%.0f,\"ns_per_url\":%.1f,\"check\":%zu}\n",
              count / elapsed, elapsed * 1e9 / count, sink % 10);
  return 0;
}
