/*
 * Locates the signature inside an installer and works out how many leading bytes it covers. An
 * AppImage is read backwards from a fixed-size footer, a Debian package forwards through its chain
 * of archive members. Both finders take sizes from the file itself, so each is checked against the
 * bytes that remain before it is used, and both end in read_signature, which bounds the length and
 * fetches the bytes. signed_prefix supplies the bytes that go before the covered ones in the
 * signed message.
 */
#include "platform/codesign/signature_layout.h"

#include <array>
#include <cstring>
#include <optional>

namespace orvek::platform::codesign {
namespace {

constexpr std::string_view kArMagic = "!<arch>\n";
constexpr std::size_t kArHeaderSize = 60;

// An earlier read may have left the stream in a failed state, in which seeking and reading do
// nothing, so the state is cleared first. A short read counts as failure.
bool read_at(std::istream& in, std::uint64_t offset, char* out, std::size_t count) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(out, static_cast<std::streamsize>(count));
  return in.gcount() == static_cast<std::streamsize>(count);
}

std::expected<std::vector<std::uint8_t>, std::string> read_signature(std::istream& in,
                                                                     std::uint64_t offset,
                                                                     std::uint64_t length) {
  // Tested before the buffer is allocated, because the length comes from the file.
  if (length == 0 || length > kMaxSignatureSize) {
    return std::unexpected(std::string("signature length out of range"));
  }
  std::vector<std::uint8_t> signature(length);
  if (!read_at(in, offset, reinterpret_cast<char*>(signature.data()), signature.size())) {
    return std::unexpected(std::string("cannot read the signature"));
  }
  return signature;
}

// An ar header's size field: decimal digits, then spaces only.
std::optional<std::uint64_t> ar_size(std::string_view field) {
  // The one caller passes ten characters, so the value is at most 9999999999 and cannot overflow.
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(field[i] - '0');
  }
  // A field of spaces alone has no size, which differs from a size of 0.
  if (i == 0) return std::nullopt;
  for (; i < field.size(); ++i) {
    if (field[i] != ' ') return std::nullopt;
  }
  return value;
}

// An ar member name without its padding; GNU ar ends names with "/", dpkg does not.
std::string_view ar_name(std::string_view field) {
  std::size_t end = field.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  field = field.substr(0, end + 1);
  // "_orvek_sig/" and "_orvek_sig" give the same name; a lone "/" is kept as it is.
  if (field.size() > 1 && field.back() == '/') field.remove_suffix(1);
  return field;
}

}  // namespace

// A NUL closes each part, so the context and the kind cannot run into each other. For kDeb this
// gives 25 + 1 + 3 + 1 = 30 bytes.
std::string signed_prefix(InstallerKind kind) {
  std::string prefix(kSignatureContext);
  prefix.push_back('\0');
  prefix.append(kind_name(kind));
  prefix.push_back('\0');
  return prefix;
}

// For a file of 10000 bytes with a 256-byte signature, the footer starts at 9988 and the signature
// at 9732, which is also signed_size.
std::expected<SignedRegion, std::string> find_appimage_signature(std::istream& in,
                                                                 std::uint64_t size) {
  // Also keeps the subtractions from size below from wrapping.
  if (size < kTrailerFooterSize) return std::unexpected(std::string("no signature trailer"));
  std::array<char, kTrailerFooterSize> footer{};
  if (!read_at(in, size - footer.size(), footer.data(), footer.size())) {
    return std::unexpected(std::string("cannot read the signature trailer"));
  }
  if (std::string_view(footer.data() + 4, kTrailerMagic.size()) != kTrailerMagic) {
    return std::unexpected(std::string("no signature trailer"));
  }
  std::uint64_t length = 0;
  // Big-endian: 00 00 01 00 gives 256. The cast to unsigned char keeps bytes from 0x80 up from
  // being sign-extended.
  for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(footer[i]);
  // Keeps signed_size from wrapping below zero; read_signature applies the tighter limit
  // afterwards.
  if (length > size - kTrailerFooterSize) {
    return std::unexpected(std::string("signature length out of range"));
  }
  SignedRegion region;
  region.signed_size = size - kTrailerFooterSize - length;
  auto signature = read_signature(in, region.signed_size, length);
  if (!signature) return std::unexpected(signature.error());
  region.signature = std::move(*signature);
  return region;
}

std::expected<SignedRegion, std::string> find_deb_signature(std::istream& in, std::uint64_t size) {
  std::array<char, kArMagic.size()> magic{};
  if (!read_at(in, 0, magic.data(), magic.size()) ||
      std::string_view(magic.data(), magic.size()) != kArMagic) {
    return std::unexpected(std::string("not a Debian package"));
  }
  // Walk the member chain to the end, so the last member is found by structure, not by search.
  std::uint64_t offset = kArMagic.size();
  // These three are overwritten for each member, so after the loop they describe the last one. A
  // signature member followed by another member is therefore not accepted.
  std::optional<std::uint64_t> last_header;
  std::uint64_t last_size = 0;
  bool last_is_signature = false;
  while (offset < size) {
    std::array<char, kArHeaderSize> header{};
    if (size - offset < header.size() || !read_at(in, offset, header.data(), header.size())) {
      return std::unexpected(std::string("truncated archive member header"));
    }
    std::string_view view(header.data(), header.size());
    // The size sits in bytes 48 to 57 of the header and the two-byte end mark in 58 and 59.
    auto member_size = ar_size(view.substr(48, 10));
    if (view.substr(58, 2) != "`\n" || !member_size) {
      return std::unexpected(std::string("malformed archive member header"));
    }
    std::uint64_t room = size - offset - header.size();
    // Members start at even offsets, so an odd size is followed by one pad byte: 131 takes up 132.
    // The pad byte must be present even after the last member.
    std::uint64_t padded = *member_size + (*member_size & 1);
    if (*member_size > room || padded > room) {
      return std::unexpected(std::string("archive member runs past the end"));
    }
    last_header = offset;
    last_size = *member_size;
    last_is_signature = ar_name(view.substr(0, 16)) == kDebSignatureMember;
    // Moves on by at least 60 bytes and, after the room check, never beyond size, so the loop ends
    // exactly at size.
    offset += header.size() + padded;
  }
  // last_header is empty when the archive holds nothing after its magic.
  if (!last_header || !last_is_signature) {
    return std::unexpected(std::string("no signature member"));
  }
  SignedRegion region;
  region.signed_size = *last_header;
  auto signature = read_signature(in, *last_header + kArHeaderSize, last_size);
  if (!signature) return std::unexpected(signature.error());
  region.signature = std::move(*signature);
  return region;
}

}  // namespace orvek::platform::codesign
