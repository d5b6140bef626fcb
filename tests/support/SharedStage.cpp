#include "tests/support/SharedStage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUuid>

namespace {

bool makeFolder(const QString& path, unsigned mode) {
  const QByteArray p = QFile::encodeName(path);
  if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) return false;
  return ::chmod(p.constData(), mode) == 0;  // not left to the umask
}

}  // namespace

QString SharedStage::parent() {
  const QString chosen = qEnvironmentVariable("VELTRO_SHARED_STAGE");
  if (!chosen.isEmpty()) return chosen;
  // Without root no test changes users, and the build tree is reachable enough.
  return ::geteuid() == 0 ? QStringLiteral("/srv/veltro-tests") : QStringLiteral(VELTRO_BINARY_DIR "/shared-stage");
}

SharedStage::SharedStage(unsigned mode) {
  const QString base = parent();
  if (!QDir(base).exists()) {
    if (!QDir().mkpath(base) || ::chmod(QFile::encodeName(base).constData(), 0755) != 0) return;
  }
  const QString path = base + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128);
  if (makeFolder(path, mode)) path_ = path;
}

SharedStage::~SharedStage() {
  if (path_.isEmpty()) return;
  // Whatever a test took away, the owner may enter and empty every folder again.
  ::chmod(QFile::encodeName(path_).constData(), 0700);
  QDirIterator folders(path_, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (folders.hasNext()) ::chmod(QFile::encodeName(folders.next()).constData(), 0700);
  // The parent stays: other test runs may be making their stages in it.
  QDir(path_).removeRecursively();
}

bool SharedStage::copyPrograms(const QString& folder, const QStringList& names) const {
  if (path_.isEmpty()) return false;
  const QString target = file(folder);
  if (!QDir().mkpath(target) || ::chmod(QFile::encodeName(target).constData(), 0755) != 0) return false;
  for (const QString& name : names) {
    const QString from = QStringLiteral(VELTRO_PROGRAM_DIR) + QLatin1Char('/') + name;
    const QString to = target + QLatin1Char('/') + name;
    QFile::remove(to);
    if (!QFile::copy(from, to) || !QFile::setPermissions(to, QFile(from).permissions())) return false;
  }
  return true;
}
