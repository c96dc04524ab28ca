// Reading the first image of an icon file (.ico) as raw RGBA, for the built-in window icon.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace orvek::manifest::assets_pack {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, alpha not premultiplied
};

// The first image of `ico`, which must be a 32-bit image in bitmap form. An error text says
// what is wrong with the file otherwise.
std::expected<RgbaImage, std::string> first_ico_image(std::span<const std::uint8_t> ico);

}  // namespace orvek::manifest::assets_pack
