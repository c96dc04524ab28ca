// The icon file reader of the build step: bottom-up rows and blue-green-red-alpha pixels of
// the first image become top-down RGBA; files it cannot use are refused with a reason.
#include "manifest/assets_pack/ico.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orvek::manifest::assets_pack {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

struct Options {
  std::uint32_t bits = 32;
  std::uint32_t stated_height = 4;  // twice the height
  bool png = false;
  std::size_t cut = 0;  // bytes dropped from the end
};

// A file with one 2 by 2 image; pixels given top-down as RGBA.
std::vector<std::uint8_t> ico_2x2(const std::uint8_t (&rgba)[16], Options o = {}) {
  std::vector<std::uint8_t> image;
  if (o.png) {
    image = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  } else {
    put32(image, 40);
    put32(image, 2);
    put32(image, o.stated_height);
    put16(image, 1);
    put16(image, o.bits);
    for (int i = 0; i < 6; ++i) put32(image, 0);
    for (int row : {1, 0}) {  // bottom-up
      for (int x = 0; x < 2; ++x) {
        const std::uint8_t* p = rgba + (row * 2 + x) * 4;
        image.insert(image.end(), {p[2], p[1], p[0], p[3]});
      }
    }
    for (int i = 0; i < 2; ++i) put32(image, 0);  // the mask, unused for 32-bit images
  }
  std::vector<std::uint8_t> file;
  put16(file, 0);
  put16(file, 1);
  put16(file, 1);
  file.insert(file.end(), {2, 2, 0, 0});
  put16(file, 1);
  put16(file, 32);
  put32(file, static_cast<std::uint32_t>(image.size()));
  put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());
  file.resize(file.size() - o.cut);
  return file;
}

constexpr std::uint8_t kPixels[16] = {
    255, 0,   0,   255,  // top left: red
    0,   255, 0,   128,  // top right: green, half transparent
    0,   0,   255, 255,  // bottom left: blue
    10,  20,  30,  0,    // bottom right: transparent
};

TEST(IcoReader, FirstImageBecomesTopDownRgba) {
  auto image = first_ico_image(ico_2x2(kPixels));
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->height, 2u);
  EXPECT_EQ(image->rgba, std::vector<std::uint8_t>(std::begin(kPixels), std::end(kPixels)));
}

TEST(IcoReader, RefusesFilesItCannotUse) {
  struct Row {
    const char* why;
    std::vector<std::uint8_t> file;
  };
  std::vector<std::uint8_t> not_icon = ico_2x2(kPixels);
  not_icon[2] = 2;  // a cursor file
  const Row rows[] = {
      {"empty", {}},
      {"cursor file", not_icon},
      {"PNG form", ico_2x2(kPixels, {.png = true})},
      {"24-bit bitmap", ico_2x2(kPixels, {.bits = 24})},
      {"height not doubled", ico_2x2(kPixels, {.stated_height = 2})},
      {"cut short", ico_2x2(kPixels, {.cut = 12})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    auto image = first_ico_image(row.file);
    ASSERT_FALSE(image);
    EXPECT_TRUE(image.error().starts_with("not a usable icon file: ")) << image.error();
  }
}

}  // namespace
}  // namespace orvek::manifest::assets_pack
