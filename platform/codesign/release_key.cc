#include "platform/codesign/release_key.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>

namespace orvek::platform::codesign {
namespace {

struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioDeleter>;

}  // namespace

std::expected<PkeyPtr, std::string> load_release_key(const std::filesystem::path& path) {
  BioPtr bio(BIO_new_file(path.c_str(), "rb"));
  if (!bio) {
    ERR_clear_error();
    return std::unexpected("cannot open the release key " + path.string());
  }
  PkeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  ERR_clear_error();
  if (!key) return std::unexpected("no PEM public key in " + path.string());
  int type = EVP_PKEY_get_base_id(key.get());
  if (type != EVP_PKEY_RSA && type != EVP_PKEY_EC) {
    return std::unexpected("the release key is neither RSA nor EC: " + path.string());
  }
  return key;
}

}  // namespace orvek::platform::codesign
