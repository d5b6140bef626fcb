/*
 * Splits a name at separators and cuts each piece from its right end, taking the longest listed
 * candidate of 2 to 16 code units.
 */
#include "client/words/reference/TextSearchSplit.h"

#include <algorithm>

#include <QList>

#include "client/words/TitlePunctuation.h"

namespace TextSearchSplit {

QString split(const QString& name, const QString& dictionaryText) {
  const auto listed = [&dictionaryText](QStringView candidate) {
    return dictionaryText.contains(QStringLiteral("\r\n") + candidate.toString() + QStringLiteral("\r\n"));
  };
  QString marked = name;
  for (QChar& c : marked) {
    if (TitlePunctuation::contains(c.unicode())) c = QLatin1Char('|');
  }
  QString out;
  for (QStringView piece : QStringView(marked).split(u'|')) {
    QString found;
    qsizetype end = piece.size();
    while (end >= 2) {
      qsizetype start = std::max<qsizetype>(0, end - 16);
      // Start moves right, so longer candidates come first: with end 20 it tries 4 to 18, lengths
      // 16 down to 2.
      for (; start <= end - 2; ++start) {
        if (listed(piece.sliced(start, end - start))) break;
      }
      if (start <= end - 2) {
        // Titles are met right to left; prepending restores name order.
        found.prepend(QStringLiteral("|") + piece.sliced(start, end - start).toString());
        end = start;
      } else {
        --end;
      }
    }
    out += found;
  }
  return out;
}

}  // namespace TextSearchSplit
