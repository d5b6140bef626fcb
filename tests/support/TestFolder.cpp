/*
 * Creates a uniquely named folder, makes it the process's program folder, and undoes both on
 * destruction. Because that setting is global, two of these objects must not overlap: the first
 * one destroyed would clear the setting for the other.
 */
#include "tests/support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "platform/Cp936.h"
#include "platform/Paths.h"

namespace {

QString testRoot() {
  const QString build = QStringLiteral(VELTRO_BINARY_DIR);
  const QString lower = build.toLower();
  // This is a substring test on the lower-cased path, so a build under "/home/me/Templates" also
  // moves to the home folder.
  if (!lower.contains(QLatin1String("temp")) && !lower.contains(QLatin1String("tmp"))) {
    return build + QStringLiteral("/test-folders");
  }
  return QDir::homePath() + QStringLiteral("/.cache/veltro-test-folders");
}

}  // namespace

TestFolder::TestFolder() {
  path_ = testRoot() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128);
  QDir().mkpath(path_);
  Paths::setProgramFolder(path_);
}

TestFolder::~TestFolder() {
  Paths::setProgramFolder(QString());
  QDir(path_).removeRecursively();
}

void TestFolder::write(const QString& relative, const QByteArray& bytes) const {
  const QString target = file(relative);
  QDir().mkpath(QFileInfo(target).absolutePath());
  QFile f(target);
  // A failed open is silent; the test notices only through the missing content.
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray TestFolder::read(const QString& relative) const {
  QFile f(file(relative));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TestFolder::logText() const {
  QString all;
  const QDir logs(file(QStringLiteral("Log")));
  for (const QString& name : logs.entryList(QDir::Files, QDir::Name)) {
    QFile f(logs.filePath(name));
    if (f.open(QIODevice::ReadOnly)) all += Cp936::decode(f.readAll());
  }
  // Empty when there is no Log folder.
  return all;
}
