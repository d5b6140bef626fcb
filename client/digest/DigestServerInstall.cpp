#include "client/digest/DigestServerInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "client/digest/FileTag.h"
#include "platform/MakeFolder.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"

namespace DigestServerInstall {

namespace {

constexpr int kRegistrationLimitMs = 30000;

// Written beside the old copy and renamed over it: a process that has the old library loaded
// keeps its mapping intact instead of seeing its code change under it.
bool copyLibrary(const QString& from, const QString& to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = source.readAll();
  if (source.error() != QFileDevice::NoError) return false;
  const QString folder = QFileInfo(to).absolutePath();
  if (!MakeFolder::make(folder, MakeFolder::Access::Shared)) return false;
  // The folder holds a library that gets loaded: nobody else may write into it, whatever the
  // umask made of it (nor into the folder above, which mkpath may have made too).
  for (const QString& made : {folder, QFileInfo(folder).absolutePath()}) {
    const QFileDevice::Permissions now = QFileInfo(made).permissions();
    const QFileDevice::Permissions open = QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (now & open) QFile::setPermissions(made, now & ~open);
  }
  return bool(SaveFile::replace(to, bytes, AtomicFile::Access::Program));
}

}  // namespace

QString installedPath() { return Paths::system32() + QStringLiteral("/Digestor.dll"); }

bool install(Wait wait) {
  const QString target = installedPath();
  const bool copied = copyLibrary(Paths::programPath(QStringLiteral("Digestor.dll")), target);
  if (!QFileInfo::exists(target)) return false;
  // Started directly, never through a shell: the path is one argument whatever it holds.
  const QString regsvr32 = Paths::programPath(QStringLiteral("regsvr32"));
  const QStringList arguments{QStringLiteral("/s"), target};
  if (wait == Wait::No) return QProcess::startDetached(regsvr32, arguments) && copied;
  QProcess process;
  process.start(regsvr32, arguments);
  if (!process.waitForFinished(kRegistrationLimitMs)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  return copied && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool ensureAnswering(const QString& file) {
  if (!QFileInfo(file).isFile() || !SubM::GetFileTag(file).trimmed().isEmpty()) return true;
  return install(Wait::ForRegistration);
}

}  // namespace DigestServerInstall
