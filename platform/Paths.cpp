#include "platform/Paths.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& chosenProgramFolder() {
  static QString folder;
  return folder;
}

QString executableFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString xdgFolder(const char* variable, const QString& fallbackUnderHome) {
  const QString value = qEnvironmentVariable(variable);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return value;
  return QDir::homePath() + fallbackUnderHome;
}

// The existing entry of dir whose name equals name without regard to case; name itself when
// nothing matches. An exact match always wins.
QString matchEntry(const QDir& dir, const QString& name) {
  if (dir.exists(name)) return name;
  const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  }
  return name;
}

}  // namespace

namespace Paths {

QString programFolder() {
  const QString& chosen = chosenProgramFolder();
  return chosen.isEmpty() ? executableFolder() : chosen;
}

void setProgramFolder(const QString& folder) {
  chosenProgramFolder() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

bool programFolderWritable() {
  const QString folder = programFolder();
  if (QFileInfo::exists(folder + QLatin1Char('/') + kPackageMarker)) return false;
  return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

QString dataFolder() {
  if (programFolderWritable()) return programFolder();
  const QString folder = dataHome() + QStringLiteral("/VELTRO/program");
  if (!QFileInfo(folder).isDir() && QDir().mkpath(folder)) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  return folder;
}

QString dataPath(const QString& relative) { return resolve(dataFolder(), relative); }

QString dataHome() { return xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")); }

QString configHome() { return xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")); }

QString gsf() {
  const QString windir = qEnvironmentVariable("VELTRO_WINDIR");
  if (!windir.isEmpty()) return QDir(windir).absolutePath();
  return dataHome() + QStringLiteral("/VELTRO");
}

QString system32() { return resolve(gsf(), QStringLiteral("system32")); }

QString configFolder() { return configHome() + QStringLiteral("/VELTRO"); }

QString resolve(const QString& base, const QString& relative) {
  QString path = base;
  QString rel = relative;
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    path = path + QLatin1Char('/') + matchEntry(QDir(path), part);
  }
  return path;
}

QString programPath(const QString& relative) { return resolve(programFolder(), relative); }

}  // namespace Paths
