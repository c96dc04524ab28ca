// The application's embedded frontend and its default window icon.
//
// Thread rule: everything here is immutable; every operation may run on any thread at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/shell/assets.h"
#include "platform/shell/manifest.h"

namespace orvek::manifest {

// The content-security hashes of one page.
struct PageHashes {
  std::string_view key;
  std::span<const std::string_view> hashes;
};

// An asset table of Brotli streams with its content-security hashes. Every look-up
// decompresses anew: nothing decompressed is kept.
class AssetContainer : public platform::shell::AssetProvider {
 public:
  // The spans are read in place and must outlive the container.
  explicit AssetContainer(std::span<const platform::shell::AssetEntry> table,
                          std::span<const std::string_view> global_hashes = {},
                          std::span<const PageHashes> page_hashes = {});

  // Keys compare byte for byte: "/index.html", never "index.html" or "/INDEX.html".
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  std::vector<platform::shell::AssetEntry> list() const override;
  std::vector<std::string> csp_hashes(std::string_view key) const override;

 private:
  std::span<const platform::shell::AssetEntry> table_;
  std::unordered_map<std::string_view, std::span<const std::uint8_t>> by_key_;
  std::span<const std::string_view> global_hashes_;
  std::span<const PageHashes> page_hashes_;
};

// The whole content of one Brotli stream; nothing when it is malformed or ends early.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stored);

// The container of the program's frontend (the stub page), with no content-security hashes.
std::shared_ptr<const platform::shell::AssetProvider> embedded_assets();

// The 16 by 16 icon that windows created without one of their own carry; its pixels are
// read in place.
platform::shell::Icon default_window_icon();

}  // namespace orvek::manifest
