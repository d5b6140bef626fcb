#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include "platform/AtomicFile.h"

// AtomicFile for Qt callers: a file replaced whole, or left as it was with the reason.
namespace SaveFile {

struct Result {
  bool ok = false;
  QString problem;  // the system's reason when not ok
  explicit operator bool() const { return ok; }
};

Result replace(const QString& path, const QList<QByteArrayView>& parts, AtomicFile::Access access);
inline Result replace(const QString& path, QByteArrayView bytes, AtomicFile::Access access) {
  return replace(path, QList<QByteArrayView>{bytes}, access);
}

}  // namespace SaveFile
