/*
 * Turns Qt paths and byte views into the standard types AtomicFile takes, and its error number
 * into a text.
 */
#include "platform/SaveFile.h"

#include <cstring>

#include <QFile>

namespace SaveFile {

Result replace(const QString& path, const QList<QByteArrayView>& parts, AtomicFile::Access access) {
  if (path.isEmpty()) return {false, QString::fromLocal8Bit(std::strerror(ENOENT))};
  std::vector<std::string_view> views;
  views.reserve(std::size_t(parts.size()));
  // Only pointers and sizes are copied; the bytes stay the caller's.
  for (const QByteArrayView part : parts) views.emplace_back(part.data(), std::size_t(part.size()));
  const int error = AtomicFile::replace(QFile::encodeName(path).toStdString(), views, access);
  if (error == 0) return {true, {}};
  return {false, QString::fromLocal8Bit(std::strerror(error))};
}

}  // namespace SaveFile
