#pragma once

#include <array>
#include <cstddef>

struct evp_md_ctx_st;

// BLAKE2b-512 (the hash a minisign signature covers) of a stream of pieces, from OpenSSL's
// libcrypto: its plain 64-bit implementation hashes about twice as fast as libsodium's vector
// one on current x86 cores, and a client's download is hashed at least as long as it takes to
// arrive. The digest comes from a library context of its own, so the system's OpenSSL
// configuration (a provider list without the default one) cannot take it away.
class Blake2b512 {
 public:
  using Hash = std::array<unsigned char, 64>;

  Blake2b512();
  ~Blake2b512();
  Blake2b512(const Blake2b512&) = delete;
  Blake2b512& operator=(const Blake2b512&) = delete;

  // Starts a new hash.
  void restart();
  void add(const void* bytes, std::size_t size);
  // The hash of everything added since restart(); the state stays, so it may be asked again.
  Hash hash() const;

 private:
  evp_md_ctx_st* context_;
};
