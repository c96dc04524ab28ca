// Test driver: reads JSON lines {"pattern": "<constructor string>",
// "inputs": ["<url>", ...]} and writes, per line, {"error": "..."} or the
// eight component pattern strings and one match result per input.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/url/url_pattern.h"

namespace {

using orvek::platform::url::Component;
using orvek::platform::url::UrlPattern;

nlohmann::ordered_json probe(const nlohmann::json& request) {
  if (!request.is_object() || !request.contains("pattern") || !request["pattern"].is_string()) {
    return {{"error", "request without a pattern string"}};
  }
  auto compiled = UrlPattern::compile(request["pattern"].get<std::string>());
  if (!compiled) return {{"error", compiled.error().message}};
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (Component c : {Component::kProtocol, Component::kUsername, Component::kPassword,
                      Component::kHostname, Component::kPort, Component::kPathname,
                      Component::kSearch, Component::kHash}) {
    out[std::string(to_string(c))] = compiled->pattern(c);
  }
  nlohmann::ordered_json matches = nlohmann::ordered_json::array();
  if (request.contains("inputs") && request["inputs"].is_array()) {
    for (const auto& input : request["inputs"]) {
      matches.push_back(input.is_string() && compiled->test(input.get<std::string>()));
    }
  }
  out["matches"] = std::move(matches);
  return out;
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    nlohmann::ordered_json out;
    try {
      out = probe(nlohmann::json::parse(line));
    } catch (const nlohmann::json::exception& e) {
      out = {{"error", std::string("bad request line: ") + e.what()}};
    }
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n'
              << std::flush;
  }
  return 0;
}
