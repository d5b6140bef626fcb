#include "platform/ClientProgram.h"

#include <QDir>
#include <QFileInfo>

#include "platform/GetPathPart.h"

namespace ClientProgram {

bool isClientProgram(const QString& path) {
  if (SubM::GetPathPart(path, 1, true).toLower() != QStringLiteral("exe")) return false;
  const QString name = SubM::GetPathPart(path, 0, false);
  return name.size() >= 6 && name.left(6).toLower() == QStringLiteral("veltro");
}

QStringList clientPrograms(const QString& folder) {
  QStringList found;
  // Plain files only (a folder named veltro.exe is no program), in the name order without regard
  // to case that the usual file systems list.
  const auto entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    if (isClientProgram(entry.absoluteFilePath())) found << entry.absoluteFilePath();
  }
  return found;
}

}  // namespace ClientProgram
