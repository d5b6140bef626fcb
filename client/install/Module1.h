#pragma once

#include <QString>

#include "client/install/InstallReport.h"

// The first-run install: the support files written from the program's own resources into the
// program folder, and the two shortcuts. Every step is best effort; one that fails is skipped
// and the rest go on. The window client ignores the report, veltroctl prints it.
namespace Module1 {

// The client every shortcut starts, in the program folder.
inline const QString kClientFileName = QStringLiteral("veltro.exe");
// The name of both shortcuts.
inline const QString kShortcutName = QStringLiteral("VELTRO网络存储专家");

enum class LinkPlace { Desktop = 0, Programs = 1 };

// Writes the resource of type "CUSTOM" with that number as the whole content of the file at
// path (relative paths are under the data folder, Paths::dataFolder()), atomically. Missing folders are created;
// existing ones are matched without regard to case, so "Sound/x" lands in an existing "sound".
// Returns the file's full path, or "" when the resource is missing or the file could not be
// written.
QString SaveResFile(int resourceId, const QString& path);

// The empty task store when it is missing (pending tasks survive a reinstall); the two sound
// clips and the editor page every time, all in the data folder; then the shortcut on the
// desktop and in the programs menu (that one only when no package provides a menu entry).
InstallReport InstallFiles();

// Writes the launcher name + ".desktop" that starts target from its folder: on the user's
// desktop (XDG user dirs, else ~/Desktop) or in $XDG_DATA_HOME/applications. An existing one of
// that name is replaced. Returns its full path, or "" when it could not be written.
QString CreateLink(const QString& name, const QString& target, LinkPlace place);

// Where CreateLink puts a launcher: the user's desktop, or $XDG_DATA_HOME/applications (an XDG
// base that is not an absolute path is ignored, as everywhere in Paths).
QString linkFolder(LinkPlace place);

// The menu entry a system package installs for the client.
inline const QString kPackageLauncherFile = QStringLiteral("veltro.desktop");
// That entry's full path when one of $XDG_DATA_DIRS (default /usr/local/share:/usr/share) holds
// it under applications/, else "". With it, InstallFiles writes no menu entry of its own.
QString packageLauncher();

}  // namespace Module1
