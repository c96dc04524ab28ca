// The release public key, read from its PEM text. Private to this folder: it exposes OpenSSL.
#pragma once

#include <openssl/evp.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace orvek::platform::codesign {

struct PkeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// An RSA or EC public key, or an error text saying why the file gives none.
std::expected<PkeyPtr, std::string> load_release_key(std::string_view pem);

}  // namespace orvek::platform::codesign
