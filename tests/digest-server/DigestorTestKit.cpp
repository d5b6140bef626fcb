/*
 * Gives the tests two separate ways to a file tag. One loads the server with dlopen and goes from
 * its exported entry point through a class factory to an IMD5I object, yielding null when a step
 * fails. The other picks the sampled bytes, hashes them with Qt and spells out the digits without
 * calling the server, so the two results can be compared.
 */
#include "tests/digest-server/DigestorTestKit.h"

#include <functional>

#include <QCryptographicHash>
#include <QFile>

#include <dlfcn.h>

#include "platform/Cp936.h"

namespace DigestorTestKit {

Library::Library(const QString& path) {
  const QString file = path.isEmpty() ? QStringLiteral(VELTRO_PROGRAM_DIR "/Digestor.dll") : path;
  handle_ = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) return;
  getClassObject = reinterpret_cast<Com::Runtime::DllGetClassObjectFunction>(::dlsym(handle_, "DllGetClassObject"));
  canUnloadNow = reinterpret_cast<Com::Runtime::DllCanUnloadNowFunction>(::dlsym(handle_, "DllCanUnloadNow"));
  registerServer = reinterpret_cast<Com::Runtime::DllRegisterServerFunction>(::dlsym(handle_, "DllRegisterServer"));
  unregisterServer =
      reinterpret_cast<Com::Runtime::DllUnregisterServerFunction>(::dlsym(handle_, "DllUnregisterServer"));
}

// Factories and objects obtained from this library must be released first, as their code may be
// unmapped here.
Library::~Library() {
  if (handle_) ::dlclose(handle_);
}

Com::Owned<Com::IClassFactory> Library::factory() const {
  void* object = nullptr;
  if (!getClassObject || Com::failed(getClassObject(Digestor::CLSID_MD5I, Com::IID_IClassFactory, &object))) {
    return nullptr;
  }
  return Com::Owned<Com::IClassFactory>(static_cast<Com::IClassFactory*>(object));
}

Com::Owned<IMD5I> Library::create() const {
  const Com::Owned<Com::IClassFactory> f = factory();
  void* object = nullptr;
  if (!f || Com::failed(f->CreateInstance(nullptr, Digestor::IID_IMD5I, &object))) return nullptr;
  return Com::Owned<IMD5I>(static_cast<IMD5I*>(object));
}

namespace {

using Reader = std::function<QByteArray(qint64 offset, qint64 count)>;

// The reader lets content in memory and a file on disk share one layout, so a sparse file of
// several GiB is never read whole.
std::optional<QByteArray> sample(qint64 size, const Reader& read) {
  const quint32 length = quint32(quint64(size));
  if (length <= 2168) return read(0, length);
  const quint64 middle = 2048 + (quint64(length) - 2168) / 2;
  if (middle > 0x7FFFFFFF) return std::nullopt;
  const QByteArray head = read(0, 2048);
  // The tail goes by the full 64-bit size, unlike length: at 4 GiB + 10000 bytes the middle is
  // 2048 + 3916 = 5964, yet the tail is the file's real end. It takes the place of head bytes
  // 64-119.
  const QByteArray tail = read(size - 56, 56);
  return head.left(64) + tail + head.mid(120) + read(qint64(middle), 64) + QByteArray(56, '\0');
}

}  // namespace

std::optional<QByteArray> expectedSample(const QByteArray& content) {
  return sample(content.size(), [&](qint64 offset, qint64 count) { return content.mid(offset, count); });
}

std::optional<QByteArray> expectedSampleOfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return sample(file.size(), [&](qint64 offset, qint64 count) {
    file.seek(offset);
    return file.read(count);
  });
}

QString tagOfSample(const QByteArray& sampleBytes) {
  const QByteArray digest = QCryptographicHash::hash(sampleBytes, QCryptographicHash::Md5);
  QString tag;
  for (const char byte : digest) {
    const quint8 b = quint8(byte);
    // Zero-padded to two digits, so 0x0A gives "0a" and 16 bytes make 32 characters.
    tag += b == 0xCC ? QStringLiteral("30") : QStringLiteral("%1").arg(uint(b), 2, 16, QLatin1Char('0'));
  }
  return tag;
}

QString expectedTag(const QByteArray& content) { return tagOfSample(expectedSample(content).value()); }

QByteArray noise(qsizetype size, quint32 seed) {
  QByteArray out(size, '\0');
  // The added 1 starts seed 0 at state 1; from state 0 the shifts would yield only zero bytes.
  quint32 x = seed * 2654435761u + 1;
  for (qsizetype i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = char(x & 0xFF);
  }
  return out;
}

QByteArray cp936Path(const QString& path) {
  QByteArray bytes = Cp936::encode(path);
  bytes.append('\0');
  return bytes;
}

}  // namespace DigestorTestKit
