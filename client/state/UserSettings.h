#pragma once

#include <QString>

// The per-user settings store of the application "VELTRO": an INI file at
// Paths::configFolder() + "/settings.ini" with one group per section. Nothing here is secret.
namespace UserSettings {

// The stored text, or fallback when the key is not there (or the store cannot be read).
QString GetSetting(const QString& section, const QString& key, const QString& fallback = {});
// Stores the text; false when the store could not be written.
bool SaveSetting(const QString& section, const QString& key, const QString& value);

}  // namespace UserSettings
