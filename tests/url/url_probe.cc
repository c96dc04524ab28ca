// Test driver: parses one JSON line {"input": ..., "base": ...} at a time
// from standard input and writes one JSON line per input, either
// {"failure": true} or the URL's components.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/url/url.h"

namespace {

using orvek::platform::url::Url;

// JavaScript strings may hold lone surrogates, which a JSON text can carry
// as "\\uD800" but UTF-8 cannot. Browsers turn them into U+FFFD before
// parsing a URL; so does this driver, before the JSON reader sees them.
std::string replace_lone_surrogates(const std::string& line) {
  auto code_at = [&](std::size_t i) -> int {
    if (i + 6 > line.size() || line[i] != '\\' || line[i + 1] != 'u') return -1;
    int value = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
      char c = line[k];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  };
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      out.push_back(line[i]);
      continue;
    }
    int code = code_at(i);
    if (code >= 0xD800 && code <= 0xDBFF) {
      int next = code_at(i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(line, i, 12);
        i += 11;
        continue;
      }
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
      out += "\\ufffd";
      i += 5;
      continue;
    }
    out.push_back(line[i]);
    out.push_back(line[i + 1]);
    ++i;
  }
  return out;
}

nlohmann::ordered_json describe(const Url& url) {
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

nlohmann::ordered_json probe(const nlohmann::json& request) {
  const nlohmann::ordered_json failure = {{"failure", true}};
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
    nlohmann::ordered_json out;
    try {
      out = probe(nlohmann::json::parse(replace_lone_surrogates(line)));
    } catch (const nlohmann::json::exception&) {
      out = {{"failure", true}};
    }
    // Invalid UTF-8 cannot come out of the parser, but replace rather than throw.
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n'
              << std::flush;
  }
  return 0;
}
