// The image facility: raw pixels, PNG data and files, reading pixels and size back, and the
// errors of wrong sizes, other formats and other resources.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/shell/facilities/handlers.h"
#include "tests/facilities/fake_windows.h"

namespace orvek::platform::shell::facilities {
namespace {

const std::string kPng = std::string(ORVEK_SOURCE_DIR) + "/desktop-icons/32x32.png";

nlohmann::json file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  return bytes;
}

struct Fixture {
  std::shared_ptr<testing::FakeWindowApp> app =
      std::make_shared<testing::FakeWindowApp>(std::make_shared<Manifest>());
  testing::Caller caller{app, core_facility_handlers()};
  Fixture() { app->add_window("main"); }
};

TEST(ImageFacility, RawPixelsComeBackUnchanged) {
  Fixture f;
  const nlohmann::json pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
  const nlohmann::json rid =
      f.caller.ok("image|new", {{"rgba", pixels}, {"width", 3}, {"height", 1}});
  EXPECT_EQ(f.caller.ok("image|rgba", {{"rid", rid}}), pixels);
  EXPECT_EQ(f.caller.ok("image|size", {{"rid", rid}}),
            nlohmann::json({{"width", 3}, {"height", 1}}));

  EXPECT_EQ(f.caller.error("image|new", {{"rgba", pixels}, {"width", 2}, {"height", 2}}),
            "an image of 2 by 2 needs 16 RGBA bytes, not 12");
  EXPECT_EQ(
      f.caller.error("image|new", {{"rgba", nlohmann::json::array()}, {"width", 0}, {"height", 0}}),
      "an image cannot be empty");
  EXPECT_EQ(f.caller.error("image|new", {{"rgba", {1, 2, 256, 4}}, {"width", 1}, {"height", 1}}),
            "invalid args `rgba` for command `image|new`: an array of byte values is required");
  // A size whose byte count would overflow or exhaust memory is refused before allocating.
  EXPECT_EQ(f.caller.error("image|new",
                           {{"rgba", pixels}, {"width", 4294967295u}, {"height", 4294967295u}}),
            "the image is too large");
}

// The same PNG from its bytes and from its file; its corners are transparent.
TEST(ImageFacility, PngFromBytesAndFromPath) {
  Fixture f;
  const nlohmann::json from_bytes = f.caller.ok("image|from_bytes", {{"bytes", file_bytes(kPng)}});
  const nlohmann::json from_path = f.caller.ok("image|from_path", {{"path", kPng}});
  EXPECT_NE(from_bytes, from_path);
  EXPECT_EQ(f.caller.ok("image|size", {{"rid", from_path}}),
            nlohmann::json({{"width", 32}, {"height", 32}}));
  const nlohmann::json pixels = f.caller.ok("image|rgba", {{"rid", from_path}});
  ASSERT_EQ(pixels.size(), 32u * 32 * 4);
  EXPECT_EQ(pixels, f.caller.ok("image|rgba", {{"rid", from_bytes}}));
  EXPECT_EQ(pixels[3], 0);
  EXPECT_EQ(pixels[(16 * 32 + 2) * 4 + 3], 255);
}

TEST(ImageFacility, UnreadableDataIsRefused) {
  Fixture f;
  nlohmann::json cut = file_bytes(kPng);
  cut.erase(cut.begin() + 60, cut.end());
  EXPECT_EQ(f.caller.error("image|from_bytes", {{"bytes", {71, 73, 70, 56, 57, 97}}}),
            "unsupported image format: only PNG can be read");
  EXPECT_TRUE(
      f.caller.error("image|from_bytes", {{"bytes", cut}}).starts_with("invalid PNG image: "));
  EXPECT_EQ(f.caller.error("image|from_path", {{"path", "/no/such/file.png"}}),
            "cannot read the image file /no/such/file.png");
  EXPECT_EQ(f.caller.error("image|from_path", {{"path", std::string(ORVEK_SOURCE_DIR)}}),
            "cannot read the image file " + std::string(ORVEK_SOURCE_DIR));
  // A readable file that is no image answers as a missing one does: a page learns nothing
  // of which files exist.
  const std::string text_file = std::string(ORVEK_SOURCE_DIR) + "/CMakeLists.txt";
  EXPECT_EQ(f.caller.error("image|from_path", {{"path", text_file}}),
            "cannot read the image file " + text_file);
  const nlohmann::json menu = f.caller.ok("menu|new", {{"kind", "Menu"}});
  EXPECT_EQ(f.caller.error("image|size", {{"rid", menu[0]}}),
            "resource " + menu[0].dump() + " is a menu, not the expected kind");
}

}  // namespace
}  // namespace orvek::platform::shell::facilities
