/*
 * Claims a program folder through a lock file whose name is derived from the folder's path, so
 * processes started from the same folder compete for one file. The returned object owns the lock,
 * and destroying it releases the folder.
 */
#include "client/startup/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString& programFolder) {
  auto instance = std::make_unique<SingleInstance>(lockPath(programFolder));
  instance->lock_.setStaleLockTime(0);  // stale only when its holder is gone, never by age
  if (instance->lock_.tryLock(0)) return instance;
  // Only this error means that another process holds the lock; after any other the object is
  // returned without it, so a non-null result does not prove the lock is held.
  if (instance->lock_.error() == QLockFile::LockFailedError) return nullptr;
  return instance;
}

QString SingleInstance::lockPath(const QString& programFolder) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString base = !runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()
                           ? runtime
                           : QDir::tempPath();
  // One lock per folder however it is reached (symbolic links, "..").
  const QString canonical = QFileInfo(programFolder).canonicalFilePath();
  // The canonical path is empty when the folder does not exist.
  const QString folder = canonical.isEmpty() ? QDir(programFolder).absolutePath() : canonical;
  const QByteArray key = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
  return base + QStringLiteral("/veltro-") + QString::fromLatin1(key) + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString& lockPath) : lock_(lockPath) {}
