// The embedded frontend and window icon, generated when the program is built (see
// assets_pack/). Constant data, read in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/shell/assets.h"

namespace orvek::manifest::embedded {

// One entry per file of the frontend directory, in key order; each stored as one complete
// Brotli stream.
extern const platform::shell::AssetEntry kAssetTable[];
extern const std::size_t kAssetCount;

// The first image of desktop-icons/icon.ico: 16 by 16, RGBA, rows top to bottom.
extern const std::uint8_t kDefaultIconRgba[16 * 16 * 4];

}  // namespace orvek::manifest::embedded
