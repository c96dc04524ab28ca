/*
 * Builds signed installers for the tests from keys generated at run time. SigningKey holds an
 * OpenSSL key that its copies share, and the output of sign() goes into one of two layouts: a
 * trailer behind an image's payload, or a last ar member behind a package. Both layouts sign the
 * result of signed_message(), which puts the kind's prefix before the payload; the prefix is not
 * stored in the installer.
 */
#include "tests/codesign/signing.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/codesign/signature_layout.h"

namespace orvek::codesign_testing {
namespace {

namespace cs = platform::codesign;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// resize() cuts as well as pads: a text longer than its column loses its tail, which keeps the ar
// header fields at their fixed offsets.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

SigningKey SigningKey::generate(Type type) {
  EVP_PKEY* raw = nullptr;
  switch (type) {
    case Type::kRsa:
      // The call is variadic, so the bit count must arrive as a size_t; a plain int would have the
      // wrong type.
      raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
      break;
    case Type::kEc:
      raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
      break;
    case Type::kEd25519:
      raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
      break;
  }
  if (raw == nullptr) throw std::runtime_error("key generation failed");
  SigningKey key;
  key.key_ = std::shared_ptr<EVP_PKEY>(raw, Deleter{});
  return key;
}

std::string SigningKey::public_pem() const {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  if (!bio || PEM_write_bio_PUBKEY(bio.get(), key_.get()) != 1) {
    throw std::runtime_error("cannot write the public key");
  }
  // The pointer refers to the BIO's own buffer, so the text is copied before the BIO is freed on
  // return.
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::filesystem::path SigningKey::write_private(const std::filesystem::path& path) const {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file ||
      PEM_write_PrivateKey(file.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    throw std::runtime_error("cannot write " + path.string());
  }
  return path;
}

std::string SigningKey::sign(std::string_view message) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t length = 0;
  // Final with a null buffer only reports the largest possible size. An ECDSA signature in DER can
  // be shorter, hence the second resize below. Ed25519 accepts no separate digest, so a key of
  // that type throws here.
  if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
      EVP_DigestSignUpdate(ctx.get(), message.data(), message.size()) != 1 ||
      EVP_DigestSignFinal(ctx.get(), nullptr, &length) != 1) {
    throw std::runtime_error("signing failed");
  }
  std::string signature(length, '\0');
  if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length) !=
      1) {
    throw std::runtime_error("signing failed");
  }
  signature.resize(length);
  return signature;
}

// The header columns add up to 16 + 12 + 6 + 6 + 8 + 10 + 2 = 60 bytes. Data of odd length gets a
// line feed so that the next header starts at an even offset; the size column does not count that
// byte.
std::string ar_member(const ArMember& member) {
  std::string out = padded(member.name, 16) + padded("0", 12) + padded("0", 6) + padded("0", 6) +
                    padded("100644", 8) + padded(std::to_string(member.data.size()), 10) + "`\n";
  out += member.data;
  if (member.data.size() % 2 == 1) out += '\n';
  return out;
}

std::string ar_archive(const std::vector<ArMember>& members) {
  std::string out = "!<arch>\n";
  for (const ArMember& member : members) out += ar_member(member);
  return out;
}

std::string unsigned_deb() {
  return ar_archive({{"debian-binary", "2.0\n"},
                     {"control.tar.xz", "control stand-in bytes"},
                     {"data.tar.xz", "data stand-in bytes, odd length"}});
}

std::string signed_message(InstallerKind kind, const std::string& payload) {
  return cs::signed_prefix(kind) + payload;
}

std::string appimage_trailer(const std::string& signature) {
  std::string out = signature;
  // The length is written big-endian: a 256-byte signature gives 00 00 01 00.
  auto length = static_cast<std::uint32_t>(signature.size());
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((length >> shift) & 0xff);
  out += cs::kTrailerMagic;
  return out;
}

std::string sign_appimage(const std::string& payload, const SigningKey& key) {
  return payload + appimage_trailer(key.sign(signed_message(InstallerKind::kAppImage, payload)));
}

std::string sign_deb(const std::string& package, const SigningKey& key) {
  std::string signature = key.sign(signed_message(InstallerKind::kDeb, package));
  return package + ar_member({std::string(cs::kDebSignatureMember), signature});
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvek-test-XXXXXX").string();
  // mkdtemp() replaces the X's in place, so it needs a writable string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload does not throw on a failed removal, which would end the program from a
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace orvek::codesign_testing
