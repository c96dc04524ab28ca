// Where each installer kind carries its release signature, and what the signature covers.
#pragma once

#include <cstdint>
#include <expected>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codesign/installer_kind.h"

namespace orvek::platform::codesign {

inline constexpr std::string_view kSignatureContext = "orvek-installer-signature";
inline constexpr std::string_view kTrailerMagic = "ORVEKSIG";
inline constexpr std::size_t kTrailerFooterSize = 4 + kTrailerMagic.size();
inline constexpr std::string_view kDebSignatureMember = "_orvek_sig";
inline constexpr std::size_t kMaxSignatureSize = 16 * 1024;

// The bytes that precede the installer's own bytes in the signed message.
std::string signed_prefix(InstallerKind kind);

// The installer's signed bytes are its first `signed_size` bytes.
struct SignedRegion {
  std::uint64_t signed_size = 0;
  std::vector<std::uint8_t> signature;
};

// Find the signature of an AppImage or Debian package of `size` bytes read from `in`; an error
// text when the file does not carry one in its kind's layout.
std::expected<SignedRegion, std::string> find_appimage_signature(std::istream& in,
                                                                 std::uint64_t size);
std::expected<SignedRegion, std::string> find_deb_signature(std::istream& in, std::uint64_t size);

}  // namespace orvek::platform::codesign
