/*
 * Keeps one remembered login in a file, as a scrambled line that holds the user name and the
 * sealed digest. Writing seals, scrambles, encodes and then replaces the file; reading undoes
 * these steps in reverse, and a failure at any step gives an empty result or false.
 */
#include "client/state/Credentials.h"

#include <QFile>
#include <QSaveFile>

#include "client/state/DataProtect.h"
#include "client/state/Encrypt_.h"
#include "client/state/Variable.h"
#include "platform/Cp936.h"
#include "platform/Paths.h"

namespace {

constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

namespace Credentials {

QString filePath() { return Paths::dataPath(QStringLiteral("userdata.bdb")); }

std::optional<QString> encodeLine(const QString& loginName, const QString& passMD5) {
  // The digest is sealed before the line is scrambled, so without a usable key no line is made and
  // write leaves the existing file untouched.
  const auto sealed = DataProtect::protect(passMD5);
  if (!sealed) return std::nullopt;
  return Encrypt_::Encrypt(QStringLiteral("BD") + loginName + QLatin1Char('|') + *sealed);
}

std::optional<Remembered> decodeLine(const QString& line) {
  // "BDann|dp1:..." becomes "ann|dp1:..." here, which then splits into the name and the sealed
  // digest.
  const QString text = Encrypt_::Decrypt(line).mid(2);  // the marker's content is not checked
  const qsizetype bar = text.indexOf(QLatin1Char('|'));
  if (bar < 0) return std::nullopt;
  const QStringList pieces = text.split(QLatin1Char('|'));
  const auto digest = DataProtect::unprotect(pieces.at(1));
  if (!digest) {
    Variable::WriteLog(QStringLiteral("{Credentials.read()} 保存的密码无法解开。"), {});
    return std::nullopt;
  }
  // Registered before the digest is handed to the caller.
  Variable::registerSecret(*digest);
  return Remembered{pieces.at(0), *digest};
}

bool write(const QString& loginName, const QString& passMD5) {
  const auto line = encodeLine(loginName, passMD5);
  if (!line) return false;
  // The bytes go to a temporary file that replaces the old one only on commit, so a failed write
  // keeps the earlier login.
  QSaveFile file(filePath());
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Private before a byte is written, also when an earlier file was readable by others.
  file.setPermissions(kPrivate);
  const QByteArray bytes = Cp936::encode(*line) + "\r\n";
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) return false;
  return QFile::setPermissions(filePath(), kPrivate);
}

std::optional<Remembered> read() {
  QFile file(filePath());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The read is capped at 64 KiB, so a huge file without line ends is not loaded whole.
  QByteArray line = file.readLine(64 * 1024);
  const qsizetype end = line.indexOf('\r') >= 0 ? line.indexOf('\r') : line.indexOf('\n');
  if (end >= 0) line.truncate(end);
  return decodeLine(Cp936::decode(line));
}

// A file that is already absent counts as removed.
bool remove() { return QFile::remove(filePath()) || !QFile::exists(filePath()); }

}  // namespace Credentials
