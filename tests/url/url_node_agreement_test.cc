// Runs a list of tricky inputs through our parser and through Node's WHATWG
// URL class and requires the same components for each. Skipped without node.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/url/url.h"

namespace orvek::platform::url {
namespace {

nlohmann::json describe(std::string_view input, const nlohmann::json& base_text) {
  std::optional<Url> base;
  if (!base_text.is_null()) {
    auto parsed = Url::parse(base_text.get<std::string>());
    if (!parsed) return {{"failure", true}};
    base = std::move(*parsed);
  }
  auto url = Url::parse(input, base ? &*base : nullptr);
  if (!url) return {{"failure", true}};
  return {{"href", url->href()},          {"origin", url->origin().serialize()},
          {"protocol", url->protocol()},  {"username", std::string(url->username())},
          {"password", std::string(url->password())}, {"host", url->host()},
          {"hostname", std::string(url->hostname())}, {"port", url->port()},
          {"pathname", url->pathname()},  {"search", url->search()},
          {"hash", url->hash()}};
}

struct PipeClose {
  void operator()(FILE* f) const { pclose(f); }
};

TEST(UrlNodeAgreement, TrickyInputs) {
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  const std::string dir = ORVEK_URL_TEST_DIR;
  const std::string fixture = dir + "/fixtures/node_tricky_inputs.jsonl";
  std::unique_ptr<FILE, PipeClose> node(
      popen(("node " + dir + "/node_url_probe.js < " + fixture).c_str(), "r"));
  ASSERT_NE(node, nullptr);
  std::vector<std::string> answers;
  std::string current;
  for (int ch; (ch = std::fgetc(node.get())) != EOF;) {
    if (ch == '\n') {
      answers.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(static_cast<char>(ch));
    }
  }

  // Where Node's IDNA code and ICU (the browser engine's) part ways, the
  // engine is the one that matters: ICU applies the bidi rule to a label
  // that starts with a digit in a domain with right-to-left labels.
  const std::set<std::string> engine_differs = {"http://1.\u05d0\u05d1"};

  std::ifstream in(fixture);
  std::string line;
  std::size_t index = 0;
  std::size_t compared = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    ASSERT_LT(index, answers.size()) << "node answered fewer lines";
    auto request = nlohmann::json::parse(line);
    const std::string input = request["input"].get<std::string>();
    auto theirs = nlohmann::json::parse(answers[index++]);
    if (engine_differs.contains(input)) continue;
    SCOPED_TRACE(line);
    EXPECT_EQ(describe(input, request.value("base", nlohmann::json())), theirs);
    ++compared;
  }
  EXPECT_EQ(index, answers.size());
  EXPECT_GT(compared, 500u);
}

}  // namespace
}  // namespace orvek::platform::url
