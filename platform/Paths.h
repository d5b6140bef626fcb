#pragma once

#include <QString>

// Where the client's files live: the program folder (the deliverables), the data folder (every
// file the client writes: the program folder itself when it is the user's own, else a per-user
// one), the Windows-folder stand-in gsf() with its system32/, and the per-user config folder.
namespace Paths {

// The folder of the running executable, unless a front end chose another (veltroctl --folder).
QString programFolder();
void setProgramFolder(const QString& folder);

// A file a package puts in the program folder it installs: the folder then belongs to the
// system's package manager, which also updates it, even for a user (root) who could write it.
inline const QString kPackageMarker = QStringLiteral("managed-by-package");

// True when this user may write the program folder and no package manages it: then the client
// keeps its files there and update.bin may replace the client.
bool programFolderWritable();

// Where the client writes and reads its own files (veltroset.ini, userdata.bdb,
// MessionData.xml, Log/, cache/, sound/, the head picture): the program folder when
// programFolderWritable(), else $XDG_DATA_HOME/VELTRO/program (made, mode 0700, when missing).
QString dataFolder();
// resolve(dataFolder(), relative): the one answer to "where do I write file X".
QString dataPath(const QString& relative);

// The XDG base folders, $XDG_DATA_HOME and $XDG_CONFIG_HOME; a value that is not an absolute
// path is ignored, as the XDG rules say, for ~/.local/share and ~/.config.
QString dataHome();
QString configHome();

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

// resolve(programFolder(), relative): a deliverable (veltro.exe, update.bin, Digestor.dll, ...).
QString programPath(const QString& relative);

}  // namespace Paths
