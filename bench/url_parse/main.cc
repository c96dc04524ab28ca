// Parses a fixed mix of panel-like addresses and prints one JSON line with
// the rate, and the time for the panel address alone. Figures only; the
// machine may be shared, so compare runs made together.
#include <chrono>
#include <cstdio>
#include <span>
#include <string_view>

#include "platform/url/url.h"

namespace {

using orvek::platform::url::Url;

constexpr std::string_view kMix[] = {
    "https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13",
    "https://app.orvek.example/app/ternavo/settings#profile",
    "https://id.orvek.example/sign-in?next=%2Fapp%2Fternavo",
    "https://cdn.orvek.example/assets/app.3f2a1b.js",
    "https://APP.ORVEK.EXAMPLE:443/app/./ternavo/../ternavo",
    "https://app.orvek.example/api/sso/ticket",
    "http://127.0.0.1:8080/local",
    "https://app.orvek.example/p?q=a b&r=%7B%7D",
};

// Nanoseconds per parse over `rounds` passes through `inputs`.
double ns_per_parse(std::span<const std::string_view> inputs, int rounds, std::size_t& sink) {
  for (int r = 0; r < rounds / 100 + 1; ++r) {
    for (auto input : inputs) sink += Url::parse(input)->hostname().size();
  }
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    for (auto input : inputs) sink += Url::parse(input)->hostname().size();
  }
  auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return elapsed * 1e9 / (static_cast<double>(rounds) * static_cast<double>(inputs.size()));
}

}  // namespace

int main() {
  std::size_t sink = 0;
  const double mix = ns_per_parse(kMix, 200000, sink);
  const double panel = ns_per_parse(std::span(kMix, 1), 1000000, sink);
  std::printf(
      "{\"name\":\"url_parse\",\"urls_per_second\":%.0f,\"ns_per_url\":%.1f,"
      "\"panel_address_ns\":%.1f,\"check\":%zu}\n",
      1e9 / mix, mix, panel, sink % 10);
  return 0;
}
