#include "client/state/DataProtect.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "client/state/Variable.h"
#include "platform/MakeFolder.h"
#include "platform/Paths.h"

namespace {

const QLatin1String kPrefix("dp1:");

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

struct KeyRead {
  std::optional<QByteArray> key;
  int openError = 0;  // errno of a failed open; 0 when the file opened
};

KeyRead readKey(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, errno};
  QByteArray key(crypto_secretbox_KEYBYTES + 1, '\0');
  const ssize_t n = ::read(fd, key.data(), size_t(key.size()));
  ::close(fd);
  if (n != crypto_secretbox_KEYBYTES) return {};
  key.truncate(crypto_secretbox_KEYBYTES);
  return {key, 0};
}

// A key file that opens but is not a key is moved aside, so that a new one can be made; what
// the old one protected stays unreadable and its readers say so.
bool moveAside(const QString& path) {
  const QString aside =
      path + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  if (!QFile::rename(path, aside)) return false;
  Variable::WriteLog(QStringLiteral("{DataProtect.userKey()} 密钥文件已损坏，已移到 ") + aside +
                     QStringLiteral(" 并新建密钥；用旧密钥保护的内容（记住的密码、加锁密码）无法再读取。"));
  return true;
}

// A new key goes to a temporary file first and is linked into place only when complete, so a
// second process never reads half a key; whoever links first wins and both use that key.
bool createKey(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  MakeFolder::make(folder, MakeFolder::Access::Private);
  ::chmod(QFile::encodeName(folder).constData(), 0700);
  const QByteArray temp = QFile::encodeName(path + QStringLiteral(".%1.new").arg(::getpid()));
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  unsigned char key[crypto_secretbox_KEYBYTES];
  randombytes_buf(key, sizeof key);
  const bool written = ::write(fd, key, sizeof key) == ssize_t(sizeof key) && ::fsync(fd) == 0;
  sodium_memzero(key, sizeof key);
  ::close(fd);
  bool linked = false;
  int linkError = 0;
  if (written) {
    linked = ::link(temp.constData(), QFile::encodeName(path).constData()) == 0;
    if (!linked) linkError = errno;
  }
  ::unlink(temp.constData());
  return linked || linkError == EEXIST;
}

std::optional<QByteArray> userKey() {
  if (!sodiumReady()) return std::nullopt;
  static QMap<QString, QByteArray> cache;  // by path: tests and --folder runs may move it
  const QString path = DataProtect::keyPath();
  if (const auto it = cache.constFind(path); it != cache.constEnd()) return it.value();
  const QByteArray native = QFile::encodeName(path);
  KeyRead read = readKey(native);
  // A key we may not read is not damaged: it is left as it is.
  const bool damaged = !read.key && read.openError == 0;
  if (damaged && !moveAside(path)) read.openError = EACCES;
  if (!read.key && (damaged || read.openError == ENOENT) && createKey(path)) read = readKey(native);
  std::optional<QByteArray> key = read.key;
  if (!key) {
    Variable::WriteLog(QStringLiteral("{DataProtect.userKey()} 无法读取或创建密钥文件：%1"), {path});
    return std::nullopt;
  }
  cache.insert(path, *key);
  return key;
}

}  // namespace

namespace DataProtect {

QString keyPath() { return Paths::configFolder() + QStringLiteral("/protect.key"); }

bool isProtected(const QString& text) { return text.startsWith(kPrefix); }

std::optional<QString> protect(const QString& text) {
  const auto key = userKey();
  if (!key) return std::nullopt;
  const QByteArray plain = text.toUtf8();
  QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                        quint64(plain.size()), nonce, reinterpret_cast<const unsigned char*>(key->constData()));
  return QString(kPrefix) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> unprotect(const QString& text) {
  if (!isProtected(text)) return text;
  const auto decoded =
      QByteArray::fromBase64Encoding(text.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const QByteArray& sealed = *decoded;
  const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  if (sealed.size() < overhead) return std::nullopt;
  const auto key = userKey();
  if (!key) return std::nullopt;
  QByteArray plain(sealed.size() - overhead, '\0');
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                 quint64(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                 reinterpret_cast<const unsigned char*>(key->constData())) != 0) {
    return std::nullopt;
  }
  return QString::fromUtf8(plain);
}

}  // namespace DataProtect
