#include "client/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& programFolder) {
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  const QString folder = QFileInfo(programFolder).canonicalFilePath();
  const QByteArray key = QCryptographicHash::hash((folder.isEmpty() ? programFolder : folder).toUtf8(),
                                                  QCryptographicHash::Sha1).toHex().left(16);
  path_ = base + QStringLiteral("/veltro-") + QString::fromLatin1(key) + QStringLiteral(".lock");
  lock_ = std::make_unique<QLockFile>(path_);
  // A client never lets go of its lock while it runs: a lock is stale only when its process died.
  lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() { return lock_->isLocked() || lock_->tryLock(0); }
