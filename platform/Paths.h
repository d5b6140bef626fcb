#pragma once

#include <QString>

// Where the client's files live: the program folder (the executables and every file the client
// keeps), the Windows-folder stand-in gsf() with its system32/, and the per-user config folder.
namespace Paths {

// The folder of the running executable, unless a front end chose another (veltroctl --folder).
QString programFolder();
void setProgramFolder(const QString& folder);

// $VELTRO_WINDIR, else $XDG_DATA_HOME/VELTRO (~/.local/share/VELTRO).
QString gsf();
// gsf() + "/system32", where support libraries are installed.
QString system32();
// $XDG_CONFIG_HOME/VELTRO (~/.config/VELTRO).
QString configFolder();

// Joins a relative path under base, matching every component without regard to case against
// what already exists, so "Sound/OK.wav" finds "sound/ok.wav". Components that do not exist yet
// keep the spelling given. "\" counts as a separator too.
QString resolve(const QString& base, const QString& relative);

// resolve(programFolder(), relative).
QString programPath(const QString& relative);

}  // namespace Paths
