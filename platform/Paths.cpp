/*
 * Works out the client's folders afresh on each call, from the chosen folder, the environment and
 * the disk. Whether the program folder is writable decides where data goes: there, or into a
 * per-user folder under the XDG data home. Paths below a base go through resolve(), which reads
 * the real directory entries.
 */
#include "platform/Paths.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A function-local static, so it is constructed before its first use even during static
// initialization.
QString& chosenProgramFolder() {
  static QString folder;
  return folder;
}

QString executableFolder() {
  // applicationDirPath() needs the application object; before one exists, the link /proc/self/exe
  // names the running file.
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
  // Hidden and System are asked for too, so dot files and broken links can match.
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
  // An empty folder drops the choice. A relative one is made absolute now, so a later change of
  // the working directory does not move it.
  chosenProgramFolder() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

bool programFolderWritable() {
  const QString folder = programFolder();
  if (QFileInfo::exists(folder + QLatin1Char('/') + kPackageMarker)) return false;
  // A folder still to be made (veltroctl --folder NEW) is as writable as where it would go.
  QString existing = folder;
  while (!QFileInfo(existing).isDir() && !QDir(existing).isRoot()) existing = QFileInfo(existing).absolutePath();
  return ::access(QFile::encodeName(existing).constData(), W_OK) == 0;
}

QString dataFolder() {
  if (programFolderWritable()) return programFolder();
  const QString folder = dataHome() + QStringLiteral("/VELTRO/program");
  // mkpath() leaves the mode to the umask, so a newly made folder is narrowed to its owner; an
  // existing one keeps its permissions.
  if (!QFileInfo(folder).isDir() && QDir().mkpath(folder)) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  return folder;
}

QString dataPath(const QString& relative) { return resolve(dataFolder(), relative); }

QString dataHome() { return xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")); }

QString configHome() { return xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")); }

QString desktopFolder() {
  const QString home = QDir::homePath();
  QFile dirs(configHome() + QStringLiteral("/user-dirs.dirs"));
  if (dirs.open(QIODevice::ReadOnly | QIODevice::Text)) {
    const QString prefix = QStringLiteral("XDG_DESKTOP_DIR=\"");
    for (const QString& raw : QString::fromUtf8(dirs.readAll()).split(QLatin1Char('\n'))) {
      const QString line = raw.trimmed();
      // The size test rejects a line that is only the prefix, whose own quote would pass as the
      // closing one.
      if (!line.startsWith(prefix) || !line.endsWith(QLatin1Char('"')) || line.size() <= prefix.size()) continue;
      const QString value = line.mid(prefix.size(), line.size() - prefix.size() - 1);
      // mid(5) drops "$HOME" but keeps the slash: with home /home/u, "$HOME/Bureau" gives
      // /home/u/Bureau.
      if (value == QLatin1String("$HOME") || value.startsWith(QLatin1String("$HOME/")))
        return QDir::cleanPath(home + value.mid(5));
      if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    }
  }
  return home + QStringLiteral("/Desktop");
}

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
  // Each part is looked up under the real spelling of those before it. Once a part is missing the
  // listing is empty, so the rest keep their spelling.
  for (const QString& part : parts) { path = path + QLatin1Char('/') + matchEntry(QDir(path), part); }
  return path;
}

QString programPath(const QString& relative) { return resolve(programFolder(), relative); }

}  // namespace Paths
