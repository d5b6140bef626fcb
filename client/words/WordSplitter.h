#pragma once

#include <vector>

#include <QString>
#include <QStringView>

class TitleDictionary;

// Finds the known titles (songs, films, software) inside a file name by backward maximum
// matching against one of the program's three dictionaries.
class WordSplitter {
 public:
  WordSplitter();

  // "|" then the titles found, joined by "|", in the order they stand in the name; "" when none
  // is found; a null QString for an sType that is no Titles::Kind (1 music, 2 films, 3 software),
  // and then no dictionary is read.
  QString Run(const QString& inString, int sType) const;

  // Replaces every match of RegExpression (global, case-insensitive, multi-line) by
  // ReplacedExpression, where $& is the match, $1..$99 its groups, $` and $' the text before and
  // after it, $$ a "$". An expression that does not compile gives "".
  static QString RegReplace(const QString& inString, const QString& RegExpression, const QString& ReplacedExpression);

  // The same splitting against any dictionary.
  QString split(const QString& inString, const TitleDictionary& dictionary) const;

  const QString& separator() const { return separator_; }

  // Longest and shortest title tried at each end position.
  static constexpr qsizetype kLongestTitle = 16;
  static constexpr qsizetype kShortestTitle = 2;

 private:
  struct Found {
    qsizetype start;
    qsizetype length;
  };
  static void segmentPiece(QStringView piece, const TitleDictionary& dictionary, std::vector<Found>& found);

  QString separator_;
};
