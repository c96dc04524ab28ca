// Images that pages hold as resources: RGBA pixels (not premultiplied), rows top to bottom.
// Internal to the facilities.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "platform/shell/facilities/facility_state.h"

namespace orvek::platform::shell::facilities {

class Image : public Resource {
 public:
  // An error text when `rgba` is not width * height * 4 bytes or the image is empty.
  static std::expected<std::shared_ptr<Image>, std::string> create(std::vector<std::uint8_t> rgba,
                                                                   std::uint32_t width,
                                                                   std::uint32_t height);
  // Decodes PNG data; an error text for anything else.
  static std::expected<std::shared_ptr<Image>, std::string> decode(
      std::span<const std::uint8_t> encoded);

  std::string_view type_name() const override { return "image"; }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  Image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : rgba_(std::move(rgba)), width_(width), height_(height) {}

 private:
  std::vector<std::uint8_t> rgba_;
  std::uint32_t width_;
  std::uint32_t height_;
};

// Decoded images larger than this are refused rather than allocated.
inline constexpr std::uint64_t kMaxImageBytes = 256ull << 20;

}  // namespace orvek::platform::shell::facilities
