/*
 * Parses PEM text into an owned OpenSSL public key and lets only RSA and EC keys through.
 */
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

std::expected<PkeyPtr, std::string> load_release_key(std::string_view pem) {
  // The BIO reads the caller's bytes in place, so pem must stay alive until parsing is done.
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) {
    ERR_clear_error();
    return std::unexpected(std::string("cannot read the release key"));
  }
  PkeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  // OpenSSL keeps errors in a per-thread queue; emptying it stops a failed parse from showing up
  // in a later, unrelated call.
  ERR_clear_error();
  if (!key) return std::unexpected(std::string("the release key is no PEM public key"));
  int type = EVP_PKEY_get_base_id(key.get());
  if (type != EVP_PKEY_RSA && type != EVP_PKEY_EC) {
    return std::unexpected(std::string("the release key is neither RSA nor EC"));
  }
  return key;
}

}  // namespace orvek::platform::codesign
