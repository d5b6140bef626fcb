/*
 * Makes a folder by recursing up to the nearest existing ancestor and creating each missing level
 * on the way back.
 */
#include "platform/MakeFolder.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace MakeFolder {

bool make(const QString& path, Access access) {
  if (path.isEmpty()) return false;
  const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (QFileInfo(clean).isDir()) return true;
  const QString parent = QFileInfo(clean).absolutePath();
  // The root is its own parent.
  if (parent != clean && !make(parent, access)) return false;
  const QByteArray name = QFile::encodeName(clean);
  // EEXIST with a folder there means someone else made it meanwhile; its mode stays.
  if (::mkdir(name.constData(), mode_t(access)) != 0) return errno == EEXIST && QFileInfo(clean).isDir();
  // mkdir applied the umask; the mode is set as asked.
  return ::chmod(name.constData(), mode_t(access)) == 0;
}

}  // namespace MakeFolder
