#pragma once

#include <string_view>
#include <unordered_set>

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// One title dictionary held as a set of its title lines, so a lookup costs a hash instead of a
// search through the whole text. Membership is exactly "the decoded text contains CR LF, the
// candidate, CR LF" for any candidate without CR or LF.
class TitleDictionary {
 public:
  // From resource bytes in code page 936.
  explicit TitleDictionary(QByteArrayView resourceBytes);
  TitleDictionary(const TitleDictionary&) = delete;
  TitleDictionary& operator=(const TitleDictionary&) = delete;

  // The dictionary of a splitter type (1 music, 2 films, 3 software), read from its program
  // resource on first use and kept; nullptr for any other type.
  static const TitleDictionary* forType(int sType);
  // The resource number of a type (101, 102, 103), or 0.
  static int resourceFor(int sType);

  bool contains(QStringView candidate) const;
  // Distinct title lines.
  qsizetype size() const { return titles_.size(); }
  // The decoded resource text.
  const QString& text() const { return text_; }

 private:
  QString text_;
  std::unordered_set<std::u16string_view> titles_;
  quint32 lengths_ = 0;  // bit n set: some title has n code units (n < 32)
  bool hasLongTitles_ = false;
};
