#pragma once

#include <optional>

#include <QString>
#include <QStringView>
#include <QVersionNumber>

// Which version a client program is. The client carries its version in its own bytes as a mark,
// VELTRO_CLIENT_VERSION_MARK(version), so the updater learns the installed version from the
// programs it would replace: no second file to keep in step with them, and a client put in
// place by hand still tells the truth about itself.
#define VELTRO_CLIENT_VERSION_MARK(version) "VELTRO-CLIENT-VERSION=" version

namespace ClientVersion {

// Dot-separated whole numbers ("2.0.107", "3"); nothing for anything else ("-3", "2.0b", "").
std::optional<QVersionNumber> parse(QStringView text);

// The version marked in a program file (the first well-formed mark, ended by a NUL byte);
// nothing when the file cannot be read or carries no such mark.
std::optional<QVersionNumber> markedIn(const QString& programPath);

// The highest version marked in the client programs of a folder; nothing when none carries one.
std::optional<QVersionNumber> installedIn(const QString& folder);

}  // namespace ClientVersion
