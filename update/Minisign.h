#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QString>

// Detached signatures in the minisign format: Ed25519 over the BLAKE2b-512 hash of the file
// ("ED"), plus the global signature over the signature and its trusted comment.
namespace Minisign {

struct PublicKey {
  std::array<unsigned char, 8> keyId{};
  std::array<unsigned char, 32> key{};
};

struct Signature {
  std::array<unsigned char, 8> keyId{};
  std::array<unsigned char, 64> signature{};
  QByteArray trustedComment;  // the bytes after "trusted comment: "
  std::array<unsigned char, 64> globalSignature{};
};

// The base64 key line ("RW..."), or a whole public-key file (its last non-empty line is taken).
std::optional<PublicKey> parsePublicKey(const QByteArray& text);
// A .minisig file. Only the prehashed "ED" form is accepted.
std::optional<Signature> parseSignature(const QByteArray& text);

enum class Verdict { Good, WrongKey, BadSignature, BadTrustedComment, Unreadable };

using Hash = std::array<unsigned char, 64>;

// Checks both signatures of a file given by its BLAKE2b-512 hash.
Verdict verifyHash(const Hash& hash, const Signature& signature, const PublicKey& key);
// Hashes the file in pieces (it may be hundreds of megabytes) and checks both signatures.
Verdict verifyFile(const QString& path, const Signature& signature, const PublicKey& key);

}  // namespace Minisign
