/*
 * Checks an installer's embedded signature against the release key. verify_installer first settles
 * what needs no file, namely the key and the kind, then measures the installer, has find_signature
 * locate the signature and passes the region to check_signature, which hashes the covered bytes.
 * One open stream serves both steps, so each positions it anew. Failures leave through fail, which
 * pairs a code with a text.
 */
#include "platform/codesign/verify.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

#include "platform/codesign/release_key.h"
#include "platform/codesign/signature_layout.h"

namespace orvek::platform::codesign {
namespace {

using Code = VerifyError::Code;

struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

// Empties OpenSSL's error queue too, so that a refusal here leaves nothing behind for later calls
// on this thread.
std::unexpected<VerifyError> fail(Code code, std::string message) {
  ERR_clear_error();
  return std::unexpected(VerifyError{code, std::move(message)});
}

std::expected<SignedRegion, std::string> find_signature(std::istream& in, std::uint64_t size,
                                                        InstallerKind kind) {
  if (kind == InstallerKind::kAppImage) return find_appimage_signature(in, size);
  // Every kind but AppImage lands here; verify_installer has already turned away .exe and .msi.
  return find_deb_signature(in, size);
}

// Streams the prefix and the signed bytes through the verifier; the installer may be large.
std::expected<void, VerifyError> check_signature(EVP_PKEY* key, InstallerKind kind,
                                                 std::istream& in, const SignedRegion& region) {
  MdCtxPtr ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1) {
    return fail(Code::kUnusableKey, "the release key cannot verify");
  }
  // The prefix must be hashed before the file, as it forms the front of the signed message.
  std::string prefix = signed_prefix(kind);
  if (EVP_DigestVerifyUpdate(ctx.get(), prefix.data(), prefix.size()) != 1) {
    return fail(Code::kSignatureMismatch, "signature check failed");
  }
  // Finding the signature left the stream further on, perhaps in a failed state.
  in.clear();
  in.seekg(0);
  std::array<char, 64 * 1024> buffer{};
  std::uint64_t left = region.signed_size;
  while (left > 0) {
    // With 150000 signed bytes, two reads take 65536 each and the last takes 18928, so the
    // signature itself is never hashed.
    std::size_t want = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
    in.read(buffer.data(), static_cast<std::streamsize>(want));
    if (in.gcount() != static_cast<std::streamsize>(want)) {
      return fail(Code::kUnreadable, "the installer changed while it was read");
    }
    if (EVP_DigestVerifyUpdate(ctx.get(), buffer.data(), want) != 1) {
      return fail(Code::kSignatureMismatch, "signature check failed");
    }
    left -= want;
  }
  // Only 1 means a match; a mismatch gives 0 and other errors may give a negative value, so
  // testing for non-zero would not do.
  if (EVP_DigestVerifyFinal(ctx.get(), region.signature.data(), region.signature.size()) != 1) {
    return fail(Code::kSignatureMismatch, "the signature does not match the release key");
  }
  return {};
}

}  // namespace

std::expected<void, VerifyError> verify_installer(const std::filesystem::path& installer,
                                                  InstallerKind kind,
                                                  std::string_view release_key_pem) {
  if (release_key_pem.empty()) return fail(Code::kNoReleaseKey, "no release key in this build");
  if (kind == InstallerKind::kExe || kind == InstallerKind::kMsi) {
    return fail(Code::kNoVerifier, "no verifier for this installer kind on this platform");
  }
  auto key = load_release_key(release_key_pem);
  if (!key) return fail(Code::kUnusableKey, key.error());

  std::ifstream in(installer, std::ios::binary);
  if (!in) return fail(Code::kUnreadable, "cannot open " + installer.string());
  in.seekg(0, std::ios::end);
  std::streamoff end = in.tellg();
  // tellg reports failure as -1, which the cast below would turn into a huge size.
  if (end < 0) return fail(Code::kUnreadable, "cannot read " + installer.string());
  auto region = find_signature(in, static_cast<std::uint64_t>(end), kind);
  if (!region) return fail(Code::kNoSignature, region.error());
  return check_signature(key->get(), kind, in, *region);
}

}  // namespace orvek::platform::codesign
