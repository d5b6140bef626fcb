/*
 * Unpacks numbered resources into the data folder and writes desktop launchers, collecting the
 * outcome of each in a report. Both kinds of output go through one helper that replaces a file as
 * a whole, so a failed write leaves the earlier file as it was. An empty path returned by a step
 * means failure, and the caller then works out the intended path again for the report. The task
 * store is the one file that is kept when it exists.
 */
#include "client/install/Module1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "client/install/DesktopEntry.h"
#include "client/tasks/MessionStore.h"
#include "platform/Paths.h"

namespace Module1 {

namespace {

// The values are the resource names under :/res/CUSTOM, so they must match the resource file.
enum Resource : int { TaskStore = 106, OkSound = 107, SecuritySound = 108, EditorPage = 109 };

// Lets a window repaint between steps; a no-op without an event loop.
void yieldToEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// QSaveFile collects the bytes in a temporary file and puts it in place of the target at commit.
// Each earlier return leaves an existing target untouched.
bool writeWhole(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  if (out.write(bytes) != bytes.size()) {
    out.cancelWriting();
    return false;
  }
  // Set before the commit, so the file appears under its final name with these permissions already
  // on it.
  out.setPermissions(permissions);
  return out.commit();
}

constexpr QFileDevice::Permissions kPlainFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Desktops only start launchers on the desktop that are marked executable.
constexpr QFileDevice::Permissions kDesktopLauncher =
    kPlainFile | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// SaveResFile returns no path on failure, so the report names the one it would have used.
void saveInto(InstallReport& report, int resourceId, const QString& path) {
  const QString written = SaveResFile(resourceId, path);
  report.add(written.isEmpty() ? Paths::dataPath(path) : written, !written.isEmpty());
}

}  // namespace

QString SaveResFile(int resourceId, const QString& path) {
  QFile resource(QStringLiteral(":/res/CUSTOM/%1").arg(resourceId));
  if (!resource.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = resource.readAll();
  const QString target = QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : Paths::dataPath(path);
  if (!writeWhole(target, bytes, kPlainFile)) return {};
  return target;
}

QString linkFolder(LinkPlace place) {
  if (place == LinkPlace::Desktop) {
    // Reads the desktop folder from user-dirs.dirs, else ~/Desktop.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QDir::homePath() + QStringLiteral("/Desktop") : desktop;
  }
  return Paths::dataHome() + QStringLiteral("/applications");
}

QString packageLauncher() {
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  // An unset and an empty variable both take the default.
  if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
    // With "share:/usr/share" the relative first entry is skipped and only /usr/share/applications
    // is searched. The first folder that holds the entry wins.
    if (!QDir::isAbsolutePath(dir)) continue;
    const QString launcher = dir + QStringLiteral("/applications/") + kPackageLauncherFile;
    if (QFileInfo::exists(launcher)) return launcher;
  }
  return {};
}

QString CreateLink(const QString& name, const QString& target, LinkPlace place) {
  const QString folder = linkFolder(place);
  if (folder.isEmpty()) return {};
  const QString path = folder + u'/' + name + QStringLiteral(".desktop");
  // A backslash is an ordinary character in a file name here, not a separator.
  const QString program = QDir::cleanPath(target);
  // Taken from the cleaned path: "/opt/app/./veltro.exe" gives the program "/opt/app/veltro.exe"
  // and the folder "/opt/app".
  const QString workingFolder = QFileInfo(program).absolutePath();
  const auto permissions = place == LinkPlace::Desktop ? kDesktopLauncher : kPlainFile;
  if (!writeWhole(path, DesktopEntry::launcher(name, program, workingFolder), permissions)) return {};
  return path;
}

InstallReport InstallFiles() {
  InstallReport report;
  // Only existence is checked, so a present store is left alone whatever it holds, and the report
  // does not mention it.
  if (!QFileInfo::exists(Paths::dataPath(MessionStore::kFileName))) {
    saveInto(report, TaskStore, MessionStore::kFileName);
  }
  const struct {
    Resource resource;
    const char* path;
  } everyTime[] = {
      {OkSound, "sound/ok.wav"},
      {SecuritySound, "Sound/security.wav"},
      {EditorPage, "cache/ubb.mht"},
  };
  for (const auto& file : everyTime) {
    yieldToEvents();
    saveInto(report, file.resource, QString::fromLatin1(file.path));
  }
  const QString client = Paths::programFolder() + u'/' + kClientFileName;
  for (const LinkPlace place : {LinkPlace::Desktop, LinkPlace::Programs}) {
    // The package's own menu entry already starts the client; a second one would show twice.
    if (place == LinkPlace::Programs && !packageLauncher().isEmpty()) continue;
    // An empty result adds the expected path to the failed list and the loop goes on, so one
    // shortcut can succeed without the other.
    const QString link = CreateLink(kShortcutName, client, place);
    report.add(link.isEmpty() ? linkFolder(place) + u'/' + kShortcutName + QStringLiteral(".desktop") : link,
               !link.isEmpty());
  }
  return report;
}

}  // namespace Module1
