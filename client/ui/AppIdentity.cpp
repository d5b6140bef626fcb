#include "client/ui/AppIdentity.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include "client/install/DesktopEntry.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"

namespace AppIdentity {

namespace {

const QString kIconResource = QStringLiteral(":/skin/appicon/veltro.svg");

void putIconIntoTheUsersTheme() {
  const QString folder = Paths::dataHome() + QStringLiteral("/icons/hicolor/scalable/apps");
  const QString target = folder + u'/' + QLatin1String(DesktopEntry::kIconName) + QStringLiteral(".svg");
  QFile source(kIconResource);
  if (!source.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = source.readAll();
  QFile existing(target);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return;
  existing.close();
  if (!QDir().mkpath(folder)) return;
  // Best effort: without it the desktop shows the window's own icon.
  SaveFile::replace(target, bytes, AtomicFile::Access::Shared);
}

}  // namespace

void apply() {
  // The window class on X11 is the application's name; the name is not used for any path.
  QCoreApplication::setApplicationName(QLatin1String(DesktopEntry::kWindowClass));
  QGuiApplication::setDesktopFileName(QLatin1String(DesktopEntry::kWindowClass));
  QApplication::setWindowIcon(QIcon(kIconResource));
  putIconIntoTheUsersTheme();
}

}  // namespace AppIdentity
