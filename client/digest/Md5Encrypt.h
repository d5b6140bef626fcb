#pragma once

#include <QString>

// The text digest the service expects for passwords: MD5 over words built from each character's
// code page 936 code, so a double-byte character counts as one position with its code sign-extended.
class Md5Encrypt {
 public:
  // bit 32: 32 upper-case hex digits; bit 16: digest words B and C in lower case; else "".
  QString Md5(const QString& sMessage, qint16 bit) const;

  // Sampled digest of a file: TagLen bytes spread evenly over it. Empty for a missing file.
  QString BTagFile(const QString& filepath, int TagLen) const;

  // The one shared instance, made on first use.
  static const Md5Encrypt& shared();
};
