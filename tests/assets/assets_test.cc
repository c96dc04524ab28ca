// The embedded frontend: the stored stub page, look-ups by key and by request path, the
// content-security hashes, damaged streams, and the default window icon.
#include "manifest/assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "manifest/assets_data.h"
#include "manifest/assets_pack/ico.h"
#include "platform/shell/assets.h"

namespace orvek::manifest {
namespace {

std::string read_source_file(const std::string& relative) {
  std::ifstream in(std::string(ORVEK_SOURCE_DIR) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<std::string> lines_of(const std::string& page) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = page.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(page.substr(start, nl - start));
  }
  EXPECT_EQ(start, page.size()) << "the last line has no line feed";
  return lines;
}

// The page as it is kept in the source tree: ten lines, a doctype, a developer comment of six
// indented lines, and an empty document.
TEST(StubPage, SourceFileHasTheFixedShape) {
  const std::string page = read_source_file("dist-stub/index.html");
  EXPECT_EQ(page.size(), 472u);
  const std::vector<std::string> lines = lines_of(page);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "<!doctype html>");
  EXPECT_EQ(lines[1], "<!--");
  for (int i = 2; i <= 7; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_TRUE(lines[i].starts_with("  ") && lines[i].size() > 2 && lines[i][2] != ' ');
    EXPECT_EQ(lines[i].find("--"), std::string::npos);
  }
  EXPECT_EQ(lines[8], "-->");
  EXPECT_EQ(lines[9], "<html><body></body></html>");
}

TEST(StubPage, StoredStreamDecompressesToExactlyTheFile) {
  auto assets = embedded_assets();
  auto page = assets->get("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(text(*page), read_source_file("dist-stub/index.html"));
}

// One entry, handed out in its stored form: a complete Brotli stream whose header declares a
// 22-bit window and whose first meta-block is the last one.
TEST(StubPage, ListingHoldsTheStoredStreamNotThePage) {
  auto entries = embedded_assets()->list();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "/index.html");
  std::span<const std::uint8_t> stored = entries[0].stored;
  ASSERT_FALSE(stored.empty());
  EXPECT_LT(stored.size(), 472u);
  EXPECT_EQ(stored.data(), embedded::kAssetTable[0].stored.data()) << "not read in place";
  // Bit 0 set and bits 1-3 = 5: WBITS = 17 + 5; bit 4: ISLAST.
  EXPECT_EQ(stored[0] & 0x0F, 0x0B);
  EXPECT_EQ((stored[0] >> 4) & 1, 1);
  auto plain = brotli_decompress(stored);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->size(), 472u);
}

// Keys compare byte for byte, with no normalisation of their own.
TEST(StubPage, LookUpByKey) {
  struct Row {
    const char* key;
    bool found;
  };
  const Row rows[] = {
      {"/index.html", true},   {"index.html", false}, {"/INDEX.html", false},
      {"/Index.html", false},  {"/index.htm", false}, {"/index.html/", false},
      {"//index.html", false}, {"/", false},          {"", false},
      {"/index", false},
  };
  auto assets = embedded_assets();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(assets->get(row.key).has_value(), row.found);
  }
}

TEST(StubPage, NoContentSecurityHashes) {
  auto assets = embedded_assets();
  for (const char* key : {"/index.html", "/", "/other.html", ""}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(assets->csp_hashes(key).empty());
  }
}

// The framework's request rule over this container: every path of the own origin ends at the
// stub page.
TEST(StubPage, EveryRequestPathOfTheOwnOriginGetsTheStubPage) {
  const char* paths[] = {
      "",       "/",       "/index.html",   "index.html",       "/index.html/",
      "/index", "/index/", "/no/such/page", "/no-such?x=1#top", "/%69ndex.html",
      "/?q=1",  "#frag",   "/%FF%FE",
  };
  auto assets = embedded_assets();
  const std::string page = read_source_file("dist-stub/index.html");
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    auto resolved = platform::shell::resolve_asset(*assets, path);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->key, "/index.html");
    EXPECT_EQ(text(resolved->bytes), page);
    EXPECT_EQ(resolved->mime_type, "text/html");
  }
}

// A stream that is cut short or damaged answers nothing, and leaves the other entries alone.
TEST(AssetContainer, DamagedStreamsGiveNothing) {
  std::span<const std::uint8_t> good = embedded::kAssetTable[0].stored;
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 5);
  std::vector<std::uint8_t> flipped(good.begin(), good.end());
  flipped[flipped.size() / 2] ^= 0xFF;
  const std::vector<std::uint8_t> garbage = {0xFF, 0xFF, 0xFF, 0xFF};
  const platform::shell::AssetEntry table[] = {
      {"/cut.html", cut}, {"/flipped.html", flipped}, {"/garbage", garbage},
      {"/empty", {}},     {"/good.html", good},
  };
  AssetContainer assets(table);
  EXPECT_FALSE(assets.get("/cut.html"));
  EXPECT_FALSE(assets.get("/garbage"));
  EXPECT_FALSE(assets.get("/empty"));
  // A flipped byte either breaks the stream or changes the content; never the page itself.
  auto damaged = assets.get("/flipped.html");
  if (damaged) {
    EXPECT_NE(text(*damaged), read_source_file("dist-stub/index.html"));
  }
  ASSERT_TRUE(assets.get("/good.html"));
  EXPECT_EQ(assets.list().size(), 5u);
  // The framework then falls back to "/index.html", which this table lacks.
  EXPECT_FALSE(platform::shell::resolve_asset(assets, "/cut.html"));
}

TEST(AssetContainer, HashesAreTheGlobalOnesAndThoseOfThePage) {
  static constexpr std::string_view kGlobal[] = {"'sha256-g'"};
  static constexpr std::string_view kPage[] = {"'sha256-a1'", "'sha256-a2'"};
  const PageHashes pages[] = {{"/a.html", kPage}};
  AssetContainer assets({}, kGlobal, pages);
  EXPECT_EQ(assets.csp_hashes("/a.html"),
            (std::vector<std::string>{"'sha256-g'", "'sha256-a1'", "'sha256-a2'"}));
  EXPECT_EQ(assets.csp_hashes("/b.html"), std::vector<std::string>{"'sha256-g'"});
  EXPECT_EQ(assets.csp_hashes("a.html"), std::vector<std::string>{"'sha256-g'"});
}

// The built-in icon is the first image of the packaging icon file, read in place.
TEST(DefaultWindowIcon, IsTheFirstImageOfTheIconFile) {
  platform::shell::Icon icon = default_window_icon();
  EXPECT_EQ(icon.width, 16u);
  EXPECT_EQ(icon.height, 16u);
  ASSERT_EQ(icon.rgba.size(), 1024u);
  EXPECT_EQ(icon.rgba.data(), embedded::kDefaultIconRgba);

  const std::string file = read_source_file("desktop-icons/icon.ico");
  auto first = assets_pack::first_ico_image(
      std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(
      std::equal(icon.rgba.begin(), icon.rgba.end(), first->rgba.begin(), first->rgba.end()));
  // The picture's corners are transparent and its middle opaque.
  auto alpha = [&](int x, int y) { return icon.rgba[(y * 16 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(15, 15), 0);
  EXPECT_EQ(alpha(8, 2), 255);
}

}  // namespace
}  // namespace orvek::manifest
