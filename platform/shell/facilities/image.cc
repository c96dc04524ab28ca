/*
 * Makes Image objects from raw pixels or from PNG data. decode checks the signature, lets libpng
 * read the header and then the pixels, and passes the result to create, so both ways in end in the
 * same checks.
 */
#include "platform/shell/facilities/image.h"

#include <png.h>

#include <memory>

namespace orvek::platform::shell::facilities {
namespace {

struct PngImageOwner {
  png_image image{};
  // libpng refuses a png_image whose version is not set, and the destructor frees its data on
  // every return path of decode.
  PngImageOwner() { image.version = PNG_IMAGE_VERSION; }
  ~PngImageOwner() { png_image_free(&image); }
};

bool is_png(std::span<const std::uint8_t> data) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size test comes first so that std::equal does not read past shorter data.
  return data.size() >= sizeof kSignature &&
         std::equal(std::begin(kSignature), std::end(kSignature), data.begin());
}

}  // namespace

std::expected<std::shared_ptr<Image>, std::string> Image::create(std::vector<std::uint8_t> rgba,
                                                                 std::uint32_t width,
                                                                 std::uint32_t height) {
  if (width == 0 || height == 0) return std::unexpected(std::string("an image cannot be empty"));
  const std::uint64_t expected = std::uint64_t{width} * height * 4;
  if (expected > kMaxImageBytes) return std::unexpected(std::string("the image is too large"));
  if (rgba.size() != expected) {
    return std::unexpected("an image of " + std::to_string(width) + " by " +
                           std::to_string(height) + " needs " + std::to_string(expected) +
                           " RGBA bytes, not " + std::to_string(rgba.size()));
  }
  return std::make_shared<Image>(std::move(rgba), width, height);
}

std::expected<std::shared_ptr<Image>, std::string> Image::decode(
    std::span<const std::uint8_t> encoded) {
  if (!is_png(encoded)) {
    return std::unexpected(std::string("unsupported image format: only PNG can be read"));
  }
  PngImageOwner png;
  if (!png_image_begin_read_from_memory(&png.image, encoded.data(), encoded.size())) {
    return std::unexpected("invalid PNG image: " + std::string(png.image.message));
  }
  // Set after the header is read, which fills in the file's own format, and before the size is
  // computed from it. RGBA gives four bytes a pixel, so 2 by 3 pixels take 24 bytes.
  png.image.format = PNG_FORMAT_RGBA;
  const std::uint64_t size = PNG_IMAGE_SIZE(png.image);
  if (size > kMaxImageBytes) return std::unexpected(std::string("the image is too large"));
  std::vector<std::uint8_t> rgba(size);
  // A row stride of 0 asks for rows without padding, the layout that create expects.
  if (!png_image_finish_read(&png.image, nullptr, rgba.data(), 0, nullptr)) {
    return std::unexpected("invalid PNG image: " + std::string(png.image.message));
  }
  return create(std::move(rgba), png.image.width, png.image.height);
}

}  // namespace orvek::platform::shell::facilities
