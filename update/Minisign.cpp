#include "update/Minisign.h"

#include <cstring>

#include <QFile>
#include <QList>

#include <sodium.h>

#include "update/Blake2b512.h"

namespace Minisign {
namespace {

constexpr qsizetype kHashPieceBytes = 1 << 20;

// Without the abort flag Qt skips characters outside the alphabet and a damaged line could still
// decode. Trimming comes first because stray whitespace would then count as an error.
std::optional<QByteArray> strictBase64(const QByteArray& line) {
  const auto decoded = QByteArray::fromBase64Encoding(line.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return decoded.decoded;
}

// Does no bounds check: the caller must have made sure that at + N bytes exist in the source.
template <std::size_t N>
void copyInto(std::array<unsigned char, N>& target, const QByteArray& from, qsizetype at) {
  std::memcpy(target.data(), from.constData() + at, N);
}

QList<QByteArray> lines(const QByteArray& text) {
  QList<QByteArray> result;
  for (QByteArray line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    result << line;
  }
  return result;
}

}  // namespace

std::optional<PublicKey> parsePublicKey(const QByteArray& text) {
  QByteArray keyLine;
  for (const QByteArray& line : lines(text)) {
    if (!line.trimmed().isEmpty()) keyLine = line;
  }
  const auto raw = strictBase64(keyLine);
  // 42 bytes are the 2-byte algorithm mark, the 8-byte key id at offset 2 and the 32-byte key at
  // offset 10. Text without a key line decodes to nothing and fails here too.
  if (!raw || raw->size() != 42 || !raw->startsWith("Ed")) return std::nullopt;
  PublicKey key;
  copyInto(key.keyId, *raw, 2);
  copyInto(key.key, *raw, 10);
  return key;
}

std::optional<Signature> parseSignature(const QByteArray& text) {
  const QList<QByteArray> all = lines(text);
  if (all.size() < 4 || !all[0].startsWith("untrusted comment:")) return std::nullopt;
  const QByteArray trustedPrefix = "trusted comment: ";
  if (!all[2].startsWith(trustedPrefix)) return std::nullopt;
  const auto raw = strictBase64(all[1]);
  const auto global = strictBase64(all[3]);
  // "Ed" (the whole file signed without hashing) is refused: our releases are always prehashed.
  if (!raw || raw->size() != 74 || !raw->startsWith("ED")) return std::nullopt;
  if (!global || global->size() != 64) return std::nullopt;
  Signature signature;
  copyInto(signature.keyId, *raw, 2);
  copyInto(signature.signature, *raw, 10);
  // Kept untrimmed, since the global signature covers these exact bytes.
  signature.trustedComment = all[2].mid(trustedPrefix.size());
  copyInto(signature.globalSignature, *global, 0);
  return signature;
}

Verdict verifyHash(const Hash& hash, const Signature& signature, const PublicKey& key) {
  // sodium_init() returns 1 when already initialised, so repeated calls are fine and just a
  // negative result is a failure.
  if (sodium_init() < 0) return Verdict::Unreadable;
  if (signature.keyId != key.keyId) return Verdict::WrongKey;
  if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data()) != 0) {
    return Verdict::BadSignature;
  }
  // The signed message is the 64 signature bytes followed by the comment, which ties the comment
  // to this one signature.
  QByteArray signedComment(reinterpret_cast<const char*>(signature.signature.data()), 64);
  signedComment += signature.trustedComment;
  if (crypto_sign_verify_detached(signature.globalSignature.data(),
                                  reinterpret_cast<const unsigned char*>(signedComment.constData()),
                                  static_cast<unsigned long long>(signedComment.size()), key.key.data()) != 0) {
    return Verdict::BadTrustedComment;
  }
  return Verdict::Good;
}

Verdict verifyFile(const QString& path, const Signature& signature, const PublicKey& key) {
  if (sodium_init() < 0) return Verdict::Unreadable;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Verdict::Unreadable;
  Blake2b512 hasher;
  QByteArray piece(kHashPieceBytes, Qt::Uninitialized);
  for (;;) {
    const qint64 n = file.read(piece.data(), piece.size());
    if (n < 0) return Verdict::Unreadable;
    if (n == 0) break;
    hasher.add(piece.constData(), std::size_t(n));
  }
  return verifyHash(hasher.hash(), signature, key);
}

}  // namespace Minisign
