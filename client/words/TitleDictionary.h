#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "client/words/ReversedTitleTrie.h"

// One title dictionary held as a trie of its reversed title lines, so a splitter walks back from
// an end position instead of searching the whole text. Membership is exactly "the decoded text
// contains CR LF, the candidate, CR LF" for any candidate without CR or LF.
class TitleDictionary {
 public:
  // From resource bytes in code page 936.
  explicit TitleDictionary(QByteArrayView resourceBytes);
  TitleDictionary(const TitleDictionary&) = delete;
  TitleDictionary& operator=(const TitleDictionary&) = delete;

  // The dictionary of a splitter type (a Titles::Kind), read from its program resource on first
  // use and kept; nullptr for any other type.
  static const TitleDictionary* forType(int sType);
  // The resource number of a type (101, 102, 103), or 0.
  static int resourceFor(int sType);

  bool contains(QStringView candidate) const { return trie_.contains(candidate); }
  // The start of the longest title of shortest to longest code units that ends just before end
  // in text, or -1.
  qsizetype longestTitleEndingAt(QStringView text, qsizetype end, qsizetype shortest, qsizetype longest) const {
    return trie_.longestEndingAt(text, end, shortest, longest);
  }
  // Distinct title lines.
  qsizetype size() const { return trie_.size(); }
  // The decoded resource text.
  const QString& text() const { return text_; }

 private:
  QString text_;
  ReversedTitleTrie trie_;
};
