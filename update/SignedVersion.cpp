/*
 * Takes the version from a trusted comment: "veltro.exe 1.2.3" passes "1.2.3" to the parser,
 * another prefix yields nothing.
 */
#include "update/SignedVersion.h"

#include "platform/ClientVersion.h"

std::optional<QVersionNumber> signedClientVersion(const QByteArray& trustedComment) {
  const QByteArray name = "veltro.exe ";
  const QByteArray comment = trustedComment.trimmed();
  if (!comment.startsWith(name)) return std::nullopt;
  return ClientVersion::parse(QString::fromLatin1(comment.mid(name.size())));
}
