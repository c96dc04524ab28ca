// Verifies a downloaded installer against the maker's release key before it may be started.
//
// The release key is a PEM public key (SubjectPublicKeyInfo) of type RSA or EC. A signature is
// RSA PKCS#1 v1.5 or ECDSA (DER), over SHA-256 of the signed message:
//   "orvek-installer-signature" NUL <kind name> NUL <the installer bytes before the signature>
// The kind name in the message keeps a signature made for one kind from vouching for the same
// bytes started as another kind. Each kind carries its signature inside the file, since only the
// installer's own bytes reach the program:
//   .appimage  appended after the image: <signature> <its length, 4 bytes big-endian> "ORVEKSIG"
//              (the image's runtime and file system ignore bytes after the file system)
//   .deb       a last archive member named "_orvek_sig" holding the signature; the signed bytes
//              are the archive up to that member's header (package tools ignore members after
//              data.tar)
//   .exe .msi  no verifier on this platform: always untrusted
// The release tooling can make both with the stock `openssl dgst -sha256 -sign`.
//
// Blocking: reads the whole installer.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/codesign/installer_kind.h"

namespace orvek::platform::codesign {

struct VerifyError {
  enum class Code {
    kNoReleaseKey,       // the build names no release key
    kUnusableKey,        // the key is no PEM public key, or of an unsupported type
    kNoVerifier,         // this platform cannot verify this kind
    kUnreadable,         // the installer cannot be read
    kNoSignature,        // the installer carries no well-formed signature
    kSignatureMismatch,  // the signature does not verify against the release key
  };
  Code code;
  std::string message;
};

// Succeeds only when `installer` carries a signature of its `kind` that verifies against the
// public key whose PEM text is `release_key_pem`. An empty key trusts nothing.
std::expected<void, VerifyError> verify_installer(const std::filesystem::path& installer,
                                                  InstallerKind kind,
                                                  std::string_view release_key_pem);

}  // namespace orvek::platform::codesign
