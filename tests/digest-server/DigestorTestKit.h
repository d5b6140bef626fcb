#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "digest/Digestor.h"
#include "platform/com/IClassFactory.h"
#include "platform/com/Runtime.h"

// The digest server loaded straight from a library file, and the file tag worked out by the
// tests themselves (Qt's MD5 over the sample as every client must lay it out).
namespace DigestorTestKit {

class Library {
 public:
  // The built Digestor.dll of the program folder unless another copy is named.
  explicit Library(const QString& path = {});
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  Com::Runtime::DllGetClassObjectFunction getClassObject = nullptr;
  Com::Runtime::DllCanUnloadNowFunction canUnloadNow = nullptr;
  Com::Runtime::DllRegisterServerFunction registerServer = nullptr;
  Com::Runtime::DllUnregisterServerFunction unregisterServer = nullptr;

  Com::Owned<Com::IClassFactory> factory() const;
  Com::Owned<IMD5I> create() const;

 private:
  void* handle_ = nullptr;
};

// The bytes the tag digests: the whole file up to 2168 bytes; beyond, file bytes 0-63, the last
// 56, bytes 120-2047, 64 bytes at M = 2048 + (L - 2168) / 2, and 56 zero bytes, where L is the
// size's low 32 bits. nullopt when M does not fit a signed 32-bit offset (the tag fails).
std::optional<QByteArray> expectedSample(const QByteArray& content);
std::optional<QByteArray> expectedSampleOfFile(const QString& path);

// MD5 of the sample as 32 lower-case digits, a byte 0xCC written "30".
QString tagOfSample(const QByteArray& sample);
QString expectedTag(const QByteArray& content);

// Deterministic pseudo-random bytes.
QByteArray noise(qsizetype size, quint32 seed);

// The code page 936 bytes of a path, zero-terminated.
QByteArray cp936Path(const QString& path);

}  // namespace DigestorTestKit
