/*
 * Cuts a path into name and extension purely as text, without touching the disk.
 */
#include "platform/GetPathPart.h"

namespace SubM {

QString GetPathPart(const QString& path, qint16 part, bool withExt) {
  qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
  if (cut < 0) cut = path.lastIndexOf(QLatin1Char('\\'));
  // Without a separator cut is -1, so mid(0) keeps the whole path.
  const QString name = path.mid(cut + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  switch (part) {
    case 0: return withExt || dot < 0 ? name : name.left(dot);
    case 1: return dot < 0 ? QString() : name.mid(dot + 1);
    default: return {};
  }
}

}  // namespace SubM
