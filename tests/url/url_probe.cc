// Test driver: parses one JSON line {"input": ..., "base": ...} at a time
// from standard input and writes one JSON line per input, either
// {"failure": true} or the URL's components.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/url/url.h"

namespace {

using orvek::platform::url::Url;

nlohmann::json describe(const Url& url) {
  return {
      {"href", url.href()},
      {"origin", url.origin().serialize()},
      {"protocol", url.protocol()},
      {"username", std::string(url.username())},
      {"password", std::string(url.password())},
      {"host", url.host()},
      {"hostname", std::string(url.hostname())},
      {"port", url.port()},
      {"pathname", url.pathname()},
      {"search", url.search()},
      {"hash", url.hash()},
  };
}

nlohmann::json probe(const nlohmann::json& request) {
  const nlohmann::json failure = {{"failure", true}};
  if (!request.is_object() || !request.contains("input") || !request["input"].is_string()) {
    return failure;
  }
  std::optional<Url> base;
  if (request.contains("base") && !request["base"].is_null()) {
    if (!request["base"].is_string()) return failure;
    auto parsed = Url::parse(request["base"].get<std::string>());
    if (!parsed) return failure;
    base = std::move(*parsed);
  }
  auto url = Url::parse(request["input"].get<std::string>(), base ? &*base : nullptr);
  if (!url) return failure;
  return describe(*url);
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    nlohmann::json out;
    try {
      out = probe(nlohmann::json::parse(line));
    } catch (const nlohmann::json::exception&) {
      out = {{"failure", true}};
    }
    // Invalid UTF-8 cannot come out of the parser, but replace rather than throw.
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n'
              << std::flush;
  }
  return 0;
}
