#include "update/Blake2b512.h"

#include <cstdlib>

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace {

// Fetched once for the process; both stay until it ends.
const EVP_MD* blake2b512() {
  static const EVP_MD* const digest = [] {
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    // The default provider is built into libcrypto: failing here means no memory at all.
    if (!context || !OSSL_PROVIDER_load(context, "default")) std::abort();
    EVP_MD* md = EVP_MD_fetch(context, "BLAKE2B-512", nullptr);
    if (!md) std::abort();
    return md;
  }();
  return digest;
}

// Every call on a context built from a fetched digest only fails when memory runs out.
void orAbort(int result) {
  if (result != 1) std::abort();
}

}  // namespace

Blake2b512::Blake2b512() : context_(EVP_MD_CTX_new()) {
  if (!context_) std::abort();
  restart();
}

Blake2b512::~Blake2b512() { EVP_MD_CTX_free(context_); }

void Blake2b512::restart() { orAbort(EVP_DigestInit_ex2(context_, blake2b512(), nullptr)); }

void Blake2b512::add(const void* bytes, std::size_t size) { orAbort(EVP_DigestUpdate(context_, bytes, size)); }

Blake2b512::Hash Blake2b512::hash() const {
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  if (!copy) std::abort();
  orAbort(EVP_MD_CTX_copy_ex(copy, context_));
  Hash hash{};
  unsigned int size = 0;
  orAbort(EVP_DigestFinal_ex(copy, hash.data(), &size));
  EVP_MD_CTX_free(copy);
  if (size != hash.size()) std::abort();
  return hash;
}
