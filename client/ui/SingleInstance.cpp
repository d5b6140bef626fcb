#include "client/ui/SingleInstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/FileLock.h"
#include "platform/Paths.h"

namespace {

// A folder of this user's that no one else can write into.
bool isPrivateFolder(const QString& folder) {
  struct stat info {};
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return false;
  if (::stat(QFile::encodeName(folder).constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString lockFolder(const QString& programFolder) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (isPrivateFolder(runtime)) return runtime;
  const QString config = Paths::configFolder();
  if (QDir().mkpath(config)) {
    QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (isPrivateFolder(config)) return config;
  }
  return programFolder;
}

// A lock file that is a link, or not this user's, was put there by someone else: it goes, so
// that neither its target is written nor its content keeps the client from starting.
void removeForeignLock(const QString& path) {
  struct stat info {};
  const QByteArray name = QFile::encodeName(path);
  if (::lstat(name.constData(), &info) != 0) return;
  if (S_ISLNK(info.st_mode) || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) ::unlink(name.constData());
}

}  // namespace

SingleInstance::SingleInstance(const QString& programFolder)
    : path_(lockPath(programFolder)), lock_(std::make_unique<FileLock>(QFile::encodeName(path_).toStdString())) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire(int waitMs) {
  if (lock_->held()) return true;
  removeForeignLock(path_);
  const FileLock::Wait wait =
      waitMs > 0 ? FileLock::Wait::upTo(std::chrono::milliseconds(waitMs)) : FileLock::Wait::once();
  return lock_->lock(wait) != FileLock::Result::Busy;
}

QString SingleInstance::lockPath(const QString& programFolder) {
  // One lock per folder however it is reached (symbolic links, "..").
  const QString canonical = QFileInfo(programFolder).canonicalFilePath();
  const QString folder = canonical.isEmpty() ? QDir(programFolder).absolutePath() : canonical;
  const QByteArray key = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
  return lockFolder(folder) + QStringLiteral("/veltro-") + QString::fromLatin1(key) + QStringLiteral(".lock");
}
