/*
 * Turns the first entry of an icon directory into top-down RGBA pixels. The checks in
 * first_ico_image run from the outside in: file header, directory entry, image range, bitmap
 * header, pixel length. Their order matters, because u16 and u32 index without a bounds check and
 * rely on an earlier test having shown the bytes exist. Each refusal goes through bad, which puts
 * the same opening before the reason.
 */
#include "manifest/assets_pack/ico.h"

namespace orvek::manifest::assets_pack {
namespace {

// Little-endian; the caller must know that at + 1 lies inside b.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return u16(b, at) | (u16(b, at + 2) << 16);
}

std::unexpected<std::string> bad(std::string what) {
  return std::unexpected("not a usable icon file: " + std::move(what));
}

}  // namespace

std::expected<RgbaImage, std::string> first_ico_image(std::span<const std::uint8_t> ico) {
  constexpr std::size_t kHeader = 6, kEntry = 16, kBitmapHeader = 40;
  // Covers each fixed read below, the furthest being the offset field in bytes 18 to 21.
  if (ico.size() < kHeader + kEntry) return bad("too short");
  if (u16(ico, 0) != 0 || u16(ico, 2) != 1) return bad("no icon header");
  if (u16(ico, 4) == 0) return bad("no images");

  // The directory's 0 stands for 256.
  const std::uint32_t width = ico[kHeader] == 0 ? 256 : ico[kHeader];
  const std::uint32_t height = ico[kHeader + 1] == 0 ? 256 : ico[kHeader + 1];
  const std::uint32_t size = u32(ico, kHeader + 8);
  const std::uint32_t offset = u32(ico, kHeader + 12);
  // Subtracting avoids a 32-bit sum of offset and size that could wrap. In a 1000-byte file,
  // offset 900 leaves room for 100 bytes, so size 101 is refused.
  if (offset > ico.size() || size > ico.size() - offset) return bad("image outside the file");
  std::span<const std::uint8_t> image = ico.subspan(offset, size);
  if (image.size() >= 4 && image[0] == 0x89 && image[1] == 'P') {
    return bad("the first image is in PNG form");
  }
  if (image.size() < kBitmapHeader || u32(image, 0) != kBitmapHeader) {
    return bad("the first image has no bitmap header");
  }
  // The bitmap states twice the height: colour rows, then the transparency mask.
  if (u32(image, 4) != width || u32(image, 8) != height * 2) {
    return bad("the bitmap size differs from the directory");
  }
  if (u16(image, 14) != 32 || u32(image, 16) != 0) {
    return bad("the first image is not an uncompressed 32-bit bitmap");
  }
  // Four-byte pixels already end each row on a four-byte boundary, so rows carry no padding.
  const std::size_t row_bytes = std::size_t{width} * 4;
  // Only the colour rows must be present; the mask is never read. A 16 by 16 image needs 40 + 64 *
  // 16 = 1064 bytes.
  if (image.size() - kBitmapHeader < row_bytes * height) return bad("the bitmap is cut short");

  RgbaImage out{width, height, std::vector<std::uint8_t>(row_bytes * height)};
  // Rows are stored bottom-up, pixels as blue, green, red, alpha.
  for (std::uint32_t y = 0; y < height; ++y) {
    // With height 16, output row 0 comes from stored row 15.
    const std::uint8_t* src = image.data() + kBitmapHeader + row_bytes * (height - 1 - y);
    std::uint8_t* dst = out.rgba.data() + row_bytes * y;
    for (std::uint32_t x = 0; x < width; ++x, src += 4, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = src[3];
    }
  }
  return out;
}

}  // namespace orvek::manifest::assets_pack
