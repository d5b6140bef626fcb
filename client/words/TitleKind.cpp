/*
 * Maps a number or category name to a Kind by exact comparison: 4294967297 is not cut down to 1,
 * and a name with a stray blank gives nullopt.
 */
#include "client/words/TitleKind.h"

namespace Titles {

std::optional<Kind> kindOfNumber(qint64 number) {
  switch (number) {
    case Music: return Music;
    case Film: return Film;
    case Software: return Software;
    default: return std::nullopt;
  }
}

std::optional<Kind> kindOfCategory(const QString& primaryCategoryName) {
  if (primaryCategoryName == QStringLiteral("音乐")) return Music;
  if (primaryCategoryName == QStringLiteral("电影")) return Film;
  if (primaryCategoryName == QStringLiteral("软件")) return Software;
  return std::nullopt;
}

}  // namespace Titles
