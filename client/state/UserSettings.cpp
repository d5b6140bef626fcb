#include "client/state/UserSettings.h"

#include <QDir>
#include <QSettings>

#include "platform/Paths.h"

namespace UserSettings {
namespace {

QString storePath() { return Paths::configFolder() + QStringLiteral("/settings.ini"); }

QString keyPath(const QString& section, const QString& key) { return section + u'/' + key; }

}  // namespace

QString GetSetting(const QString& section, const QString& key, const QString& fallback) {
  QSettings store(storePath(), QSettings::IniFormat);
  return store.value(keyPath(section, key), fallback).toString();
}

bool SaveSetting(const QString& section, const QString& key, const QString& value) {
  QDir().mkpath(Paths::configFolder());
  QSettings store(storePath(), QSettings::IniFormat);
  store.setValue(keyPath(section, key), value);
  store.sync();
  return store.status() == QSettings::NoError;
}

}  // namespace UserSettings
