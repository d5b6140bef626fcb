#include "client/state/UserSettings.h"

#include <QFile>
#include <QSettings>

#include "platform/MakeFolder.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"

namespace UserSettings {
namespace {

QString storePath() { return Paths::configFolder() + QStringLiteral("/settings.ini"); }

QString keyPath(const QString& section, const QString& key) { return section + u'/' + key; }

// Removes the scratch copy on every way out.
struct Scratch {
  QString path;
  ~Scratch() { QFile::remove(path); }
};

}  // namespace

QString GetSetting(const QString& section, const QString& key, const QString& fallback) {
  QSettings store(storePath(), QSettings::IniFormat);
  return store.value(keyPath(section, key), fallback).toString();
}

bool SaveSetting(const QString& section, const QString& key, const QString& value) {
  // The per-user folders are the user's alone.
  if (!MakeFolder::make(Paths::configFolder(), MakeFolder::Access::Private)) return false;
  // The settings format is QSettings' own, but its writer does not report a last write that
  // failed: it edits a scratch copy, and the file itself is replaced only by a copy that reads
  // back with the new value.
  const QString file = storePath();
  const Scratch scratch{file + QStringLiteral(".edit")};
  QFile::remove(scratch.path);
  if (QFile::exists(file) && !QFile::copy(file, scratch.path)) return false;
  {
    QSettings edit(scratch.path, QSettings::IniFormat);
    edit.setValue(keyPath(section, key), value);
    edit.sync();
    if (edit.status() != QSettings::NoError) return false;
  }
  if (QSettings(scratch.path, QSettings::IniFormat).value(keyPath(section, key)).toString() != value) return false;
  QFile edited(scratch.path);
  if (!edited.open(QIODevice::ReadOnly)) return false;
  return bool(SaveFile::replace(file, edited.readAll(), AtomicFile::Access::Shared));
}

}  // namespace UserSettings
