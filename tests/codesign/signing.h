// Release signing as the maker's tooling does it, with keys made at test time.
#pragma once

#include <openssl/evp.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codesign/installer_kind.h"

namespace orvek::codesign_testing {

using platform::codesign::InstallerKind;

class SigningKey {
 public:
  enum class Type { kRsa, kEc, kEd25519 };
  static SigningKey generate(Type type);

  // The public half as PEM text (SubjectPublicKeyInfo).
  std::string public_pem() const;
  // Writes the private half as PEM, for the stock openssl tool.
  std::filesystem::path write_private(const std::filesystem::path& path) const;
  // A SHA-256 signature of `message`.
  std::string sign(std::string_view message) const;

 private:
  struct Deleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  std::shared_ptr<EVP_PKEY> key_;
};

// One member of an ar archive.
struct ArMember {
  std::string name;
  std::string data;
};
std::string ar_archive(const std::vector<ArMember>& members);
std::string ar_member(const ArMember& member);

// A stand-in Debian package: the three members in their order.
std::string unsigned_deb();

// `payload` with the signature of its kind in that kind's layout.
std::string sign_appimage(const std::string& payload, const SigningKey& key);
std::string sign_deb(const std::string& package, const SigningKey& key);
// The appended trailer for `signature`.
std::string appimage_trailer(const std::string& signature);
// The message a signature of `kind` covers.
std::string signed_message(InstallerKind kind, const std::string& payload);

void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

// A fresh private directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace orvek::codesign_testing
