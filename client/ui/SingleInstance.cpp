#include "client/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

SingleInstance::SingleInstance(const QString& programFolder)
    : path_(lockPath(programFolder)), lock_(std::make_unique<QLockFile>(path_)) {
  lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire(int waitMs) {
  if (lock_->isLocked() || lock_->tryLock(waitMs)) return true;
  return lock_->error() != QLockFile::LockFailedError;
}

QString SingleInstance::lockPath(const QString& programFolder) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString base = !runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()
                           ? runtime
                           : QDir::tempPath();
  // One lock per folder however it is reached (symbolic links, "..").
  const QString canonical = QFileInfo(programFolder).canonicalFilePath();
  const QString folder = canonical.isEmpty() ? QDir(programFolder).absolutePath() : canonical;
  const QByteArray key = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
  return base + QStringLiteral("/veltro-") + QString::fromLatin1(key) + QStringLiteral(".lock");
}
