#include "client/words/WordSplitter.h"

#include <QRegularExpression>

#include "client/words/TitleDictionary.h"
#include "client/words/TitlePunctuation.h"

namespace {

// Expands the $ forms of a replacement text for one match.
QString expandReplacement(const QString& pattern, const QRegularExpressionMatch& m, const QString& subject) {
  QString out;
  out.reserve(pattern.size());
  const int groups = m.lastCapturedIndex();
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c != QLatin1Char('$') || i + 1 == pattern.size()) {
      out += c;
      continue;
    }
    const QChar next = pattern[i + 1];
    if (next == QLatin1Char('$')) {
      out += QLatin1Char('$');
      ++i;
    } else if (next == QLatin1Char('&')) {
      out += m.captured(0);
      ++i;
    } else if (next == QLatin1Char('`')) {
      out += subject.left(m.capturedStart(0));
      ++i;
    } else if (next == QLatin1Char('\'')) {
      out += subject.mid(m.capturedEnd(0));
      ++i;
    } else if (next.isDigit() && next != QLatin1Char('0')) {
      // Two digits when that group exists, else one.
      int number = next.digitValue();
      qsizetype used = 1;
      if (i + 2 < pattern.size() && pattern[i + 2].isDigit()) {
        const int two = number * 10 + pattern[i + 2].digitValue();
        if (two <= groups) {
          number = two;
          used = 2;
        }
      }
      if (number <= groups) {
        out += m.captured(number);
        i += used;
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

WordSplitter::WordSplitter() : separator_(QStringLiteral("|")) {}

QString WordSplitter::Run(const QString& inString, int sType) const {
  const TitleDictionary* dictionary = TitleDictionary::forType(sType);
  if (!dictionary) return {};
  return split(inString, *dictionary);
}

// The name is cut at punctuation into pieces and each piece is segmented in place. Titles are
// never empty and never hold a separator, so the joined text has no run of "|" to fold.
QString WordSplitter::split(const QString& inString, const TitleDictionary& dictionary) const {
  QString out = QLatin1String("");
  std::vector<Found> found;
  const QStringView name(inString);
  qsizetype pieceStart = 0;
  for (qsizetype at = 0; at <= name.size(); ++at) {
    if (at < name.size() && !TitlePunctuation::contains(name[at].unicode())) continue;
    segmentPiece(name.sliced(pieceStart, at - pieceStart), dictionary, found);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      out += separator_;
      out += name.sliced(pieceStart + it->start, it->length);
    }
    pieceStart = at + 1;
  }
  return out;
}

// Backward maximum matching: from the end, the longest title of 2 to 16 characters that ends
// there; characters that end no title are dropped one by one from the right. Found right to left.
void WordSplitter::segmentPiece(QStringView piece, const TitleDictionary& dictionary, std::vector<Found>& found) {
  found.clear();
  qsizetype end = piece.size();
  while (end >= kShortestTitle) {
    const qsizetype start = dictionary.longestTitleEndingAt(piece, end, kShortestTitle, kLongestTitle);
    if (start < 0) {
      --end;
      continue;
    }
    found.push_back({start, end - start});
    end = start;
  }
}

QString WordSplitter::RegReplace(const QString& inString, const QString& RegExpression,
                                 const QString& ReplacedExpression) {
  // Compiling is most of the cost of a short replacement, and Run uses one expression over and
  // over: keep the last one compiled.
  static const QRegularExpression::PatternOptions kOptions =
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption;
  static QRegularExpression re(QString(), kOptions);
  if (re.pattern() != RegExpression) re = QRegularExpression(RegExpression, kOptions);
  if (!re.isValid()) return {};
  QString out;
  qsizetype copied = 0;
  for (auto it = re.globalMatch(inString); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(inString).sliced(copied, m.capturedStart(0) - copied);
    out += expandReplacement(ReplacedExpression, m, inString);
    copied = m.capturedEnd(0);
  }
  out += QStringView(inString).sliced(copied);
  return out;
}
