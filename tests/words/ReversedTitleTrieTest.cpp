#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "client/words/DictionaryResource.h"
#include "client/words/TitleDictionary.h"
#include "client/words/TitlePunctuation.h"
#include "client/words/WordSplitter.h"

namespace {

std::string s(const QString& text) { return text.toStdString(); }
std::u16string_view viewOf(QStringView v) { return {v.utf16(), size_t(v.size())}; }

// The splitter as it was before the trie: the title lines in a hash set, and at each end
// position every tail of 16 down to 2 characters looked up in full.
class TailSetSplitter {
 public:
  explicit TailSetSplitter(QStringView dictionaryText) {
    for (QStringView line : DictionaryResource::titleLines(dictionaryText)) titles_.insert(viewOf(line));
  }

  bool contains(QStringView candidate) const { return titles_.count(viewOf(candidate)) != 0; }

  QString split(const QString& name) const {
    QString marked = name;
    for (QChar& c : marked) {
      if (TitlePunctuation::contains(c.unicode())) c = QLatin1Char('|');
    }
    QString out = QLatin1String("");
    for (QStringView piece : QStringView(marked).split(u'|')) {
      std::vector<QStringView> found;
      qsizetype end = piece.size();
      while (end >= 2) {
        bool matched = false;
        for (qsizetype start = std::max<qsizetype>(0, end - 16); start <= end - 2; ++start) {
          if (contains(piece.sliced(start, end - start))) {
            found.push_back(piece.sliced(start, end - start));
            end = start;
            matched = true;
            break;
          }
        }
        if (!matched) --end;
      }
      for (auto it = found.rbegin(); it != found.rend(); ++it) out += QLatin1Char('|') + it->toString();
    }
    return out;
  }

 private:
  std::unordered_set<std::u16string_view> titles_;
};

// Names as users have them and worse: titles, their heads and tails, titles that run into each
// other, other letter case, punctuation of every kind, blanks, and characters of no title.
QString randomName(std::mt19937& random, const QList<QStringView>& titles) {
  static const QString noise = QStringLiteral("ab xyzQ12 版本高清无损的了　”’") + TitlePunctuation::characters();
  QString name;
  for (int parts = 1 + int(random() % 6); parts > 0; --parts) {
    const QString title = titles[qsizetype(random() % titles.size())].toString();
    switch (random() % 5) {
      case 0: name += title; break;
      case 1: name += title.mid(qsizetype(random() % (title.size() + 1))); break;
      case 2: name += title.left(qsizetype(random() % (title.size() + 1))); break;
      case 3: name += title.toLower(); break;
      default: name += title + title.mid(qsizetype(random() % (title.size() + 1))); break;
    }
    for (int k = int(random() % 4); k > 0; --k) name += noise[qsizetype(random() % noise.size())];
  }
  return name;
}

// On the program's three dictionaries the trie gives what the tail set gives: every title line
// and any slice of the text are members alike, and 10,000 random names split alike.
TEST(ReversedTitleTrie, SplitsAsTheTailSetOnTheProgramsDictionaries) {
  const WordSplitter splitter;
  std::mt19937 random(1207);
  for (int type = 1; type <= 3; ++type) {
    SCOPED_TRACE(type);
    const TitleDictionary* dictionary = TitleDictionary::forType(type);
    ASSERT_NE(dictionary, nullptr);
    const TailSetSplitter oracle(dictionary->text());
    const QList<QStringView> titles = DictionaryResource::titleLines(dictionary->text());
    ASSERT_FALSE(titles.isEmpty());
    for (QStringView title : titles) ASSERT_TRUE(dictionary->contains(title)) << s(title.toString());
    const QStringView text(dictionary->text());
    for (int n = 0; n < 20000; ++n) {
      const qsizetype start = qsizetype(random() % text.size());
      const QStringView slice =
          text.sliced(start, std::min<qsizetype>(1 + qsizetype(random() % 18), text.size() - start));
      if (slice.contains(u'\r') || slice.contains(u'\n')) continue;
      ASSERT_EQ(dictionary->contains(slice), oracle.contains(slice)) << s(slice.toString());
    }
    for (int n = 0; n < 10000; ++n) {
      const QString name = randomName(random, titles);
      ASSERT_EQ(s(splitter.Run(name, type)), s(oracle.split(name))) << s(name);
    }
  }
}

// Titles that end alike, hold one another, or are longer than a splitter looks: membership stays
// exact for every length, and the walk back stops where no title goes on.
TEST(ReversedTitleTrie, MembershipOfEveryLength) {
  const QStringList titles = {"香", "里香", "七里香", "ABC", "XABC", "0123456789abcdefghij", "", "A B"};
  const QByteArray resource = DictionaryResource::build(titles, QStringLiteral("8"));
  const TitleDictionary dictionary(resource);
  const TailSetSplitter oracle(dictionary.text());
  EXPECT_EQ(dictionary.size(), titles.size());
  const char* candidates[] = {"香",
                              "里香",
                              "七里香",
                              "八里香",
                              "七里",
                              "ABC",
                              "BC",
                              "XABC",
                              "YXABC",
                              "A B",
                              "a b",
                              "0123456789abcdefghij",
                              "123456789abcdefghij",
                              "8",
                              ""};
  for (const char* c : candidates) {
    SCOPED_TRACE(c);
    EXPECT_EQ(dictionary.contains(QString::fromUtf8(c)), oracle.contains(QString::fromUtf8(c)));
  }
  struct Walk {
    const char* text;
    qsizetype end;
    qsizetype expected;
  };
  const Walk walks[] = {
      {"我七里香", 4, 1},                 // the longest of 里香 and 七里香
      {"七里香", 2, -1},                  // 七里 is no title
      {"ZXABC", 5, 1},                    // XABC before ABC
      {"XABCD", 4, 0},                    // ends where asked, not at the text's end
      {"香", 1, -1},                      // one character is too short
      {"x0123456789abcdefghij", 21, -1},  // 20 characters are more than 16
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.text);
    EXPECT_EQ(dictionary.longestTitleEndingAt(QString::fromUtf8(w.text), w.end, 2, 16), w.expected);
  }
}

}  // namespace
