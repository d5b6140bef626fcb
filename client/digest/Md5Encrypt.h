#pragma once

#include <stdexcept>

#include <QString>

// The text digest the service expects for passwords: MD5 over words built from each character's
// code page 936 code, so a double-byte character counts as one position with its code sign-extended.
class Md5Encrypt {
 public:
  // bit 32: 32 upper-case hex digits; bit 16: digest words B and C in lower case; else "".
  QString Md5(const QString& sMessage, qint16 bit) const;

  // A file that is missing, not a plain file or cannot be read: the caller learns why.
  class FileError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Sampled digest of a file: TagLen bytes spread evenly over it (32 upper-case hex digits).
  // Throws FileError when the file is missing or cannot be read, never an empty digest.
  QString BTagFile(const QString& filepath, int TagLen) const;

  // The one shared instance, made on first use.
  static const Md5Encrypt& shared();
};
