// Answering a request of the application's own origin from an asset provider.
#include <gtest/gtest.h>

#include <map>

#include "platform/shell/assets.h"

namespace orvek::platform::shell {
namespace {

// An asset provider backed by a map. The map is public so that a test can remove or add files
// before resolving.
class Assets : public AssetProvider {
 public:
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    // The map is keyed by std::string with the default ordering, so a string_view has to be copied
    // to be looked up.
    auto it = files.find(std::string(key));
    if (it == files.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  }
  std::vector<AssetEntry> list() const override { return {}; }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }
  std::map<std::string, std::string> files{{"/index.html", "index"},
                                           {"/docs/index.html", "docs"},
                                           {"/about.html", "about"},
                                           {"/a b.css", "spaced"},
                                           {"/app.js", "script"}};
};

TEST(ResolveAsset, LookUpOrder) {
  struct Case {
    const char* path;
    const char* key;
    const char* mime;
  };
  // Each path reaches a different step because of what the map lacks: /docs has neither an exact
  // entry nor /docs.html, so its index page is the third try.
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index.html/", "/index.html", "text/html"},       // one trailing slash dropped
      {"/about", "/about.html", "text/html"},             // then the path + ".html"
      {"/docs", "/docs/index.html", "text/html"},         // then the path + "/index.html"
      {"/app.js?v=2#top", "/app.js", "text/javascript"},  // query and fragment dropped
      {"/a%20b.css", "/a b.css", "text/css"},             // percent-decoded
      {"/INDEX.HTML", "/index.html", "text/html"},        // case matters: falls back to index
      {"/no/such/page?x#y", "/index.html", "text/html"},  // last, index.html itself
  };
  Assets assets;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.path);
    auto found = resolve_asset(assets, row.path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->key, row.key);
    EXPECT_EQ(found->mime_type, row.mime);
  }
}

TEST(ResolveAsset, NothingWhenNoCandidateExists) {
  Assets assets;
  // Without the last fallback an unknown path finds nothing, while a path with a candidate of its
  // own still resolves.
  assets.files.erase("/index.html");
  EXPECT_FALSE(resolve_asset(assets, "/missing"));
  EXPECT_EQ(resolve_asset(assets, "/about")->key, "/about.html");
}

TEST(ResolveAsset, InvalidUtf8BecomesReplacementCharacters) {
  Assets assets;
  // The key holds U+FFFD, which is EF BF BD in UTF-8. The request's %FF decodes to a byte that is
  // never valid UTF-8 and is replaced by that character; otherwise the lookup would end at
  // /index.html.
  assets.files["/\xEF\xBF\xBD.txt"] = "replaced";
  auto found = resolve_asset(assets, "/%FF.txt");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->key, "/\xEF\xBF\xBD.txt");
  EXPECT_EQ(found->mime_type, "text/plain");
}

}  // namespace
}  // namespace orvek::platform::shell
