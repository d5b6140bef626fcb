#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <QRegularExpression>

#include "client/words/DictionaryResource.h"
#include "client/words/TitleDictionary.h"
#include "client/words/TitlePunctuation.h"
#include "client/words/WordSplitter.h"

namespace {

std::string s(const QString& text) { return text.toStdString(); }

// The splitter as first described: the resource decoded at every call and every candidate
// searched in its text between CR LF pairs, pieces segmented recursively.
QString referenceSplit(const QString& name, const QString& dictionaryText) {
  const auto isTitle = [&](const QString& c) {
    return dictionaryText.contains(QStringLiteral("\r\n") + c + QStringLiteral("\r\n"));
  };
  std::function<QString(const QString&)> segment = [&](const QString& piece) -> QString {
    const qsizetype n = piece.size();
    if (n == 0) return {};
    for (qsizetype i = std::max<qsizetype>(0, n - 16); i <= n - 2; ++i) {
      if (isTitle(piece.right(n - i))) return segment(piece.left(i)) + QStringLiteral("|") + piece.right(n - i);
    }
    return segment(piece.left(n - 1));
  };
  QString marked = name;
  for (QChar& c : marked) {
    if (TitlePunctuation::characters().contains(c)) c = QLatin1Char('|');
  }
  QString joined;
  for (const QString& piece : marked.split(QLatin1Char('|'))) joined += segment(piece);
  return joined.replace(QRegularExpression(QStringLiteral("\\|+")), QStringLiteral("|"));
}

TEST(WordSplitter, SplitsTheKnownExamples) {
  struct Case {
    const char* name;
    int type;
    const char* expected;
  };
  const Case cases[] = {
      {"七里香-后来", 1, "|七里香|后来"},
      {"xx七里香yy", 1, "|七里香"},
      {"后来(现场版)", 1, "|后来|现场"},
      {"七里香（后来）", 1, "|七里香|后来"},
      {"七里香 后来", 1, "|七里香|后来"},  // the blank is no separator
      {"Home Sweet Home 2", 2, "|Home Sweet Home"},
      {"home sweet home 2", 2, ""},  // letter case counts
      {"The Ring", 2, "|The Ring"},
      {"坐标换带计算_做题精灵", 3, "|坐标换带计算|做题精灵"},
      {"", 1, ""},
      {"-", 2, ""},
  };
  const WordSplitter splitter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString result = splitter.Run(QString::fromUtf8(c.name), c.type);
    EXPECT_FALSE(result.isNull());
    EXPECT_EQ(s(result), c.expected);
  }
}

TEST(WordSplitter, PunctuationOnlyGivesNothing) {
  const WordSplitter splitter;
  for (int type = 1; type <= 3; ++type) {
    EXPECT_EQ(s(splitter.Run(TitlePunctuation::characters(), type)), "");
    EXPECT_EQ(s(splitter.Run(TitlePunctuation::characters().repeated(3), type)), "");
  }
}

TEST(WordSplitter, OtherTypesGiveNoValueAndNoDictionary) {
  const WordSplitter splitter;
  for (int type : {0, 4, -1, 101}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(splitter.Run(QStringLiteral("七里香-后来"), type).isNull());
    EXPECT_EQ(TitleDictionary::forType(type), nullptr);
  }
}

TEST(WordSplitter, OneCharacterTitlesAndTheLastLineNeverMatch) {
  const WordSplitter splitter;
  int oneCharacterTitles = 0;
  int numbersChecked = 0;
  for (int type = 1; type <= 3; ++type) {
    SCOPED_TRACE(type);
    const TitleDictionary* dictionary = TitleDictionary::forType(type);
    ASSERT_NE(dictionary, nullptr);
    for (QStringView title : DictionaryResource::titleLines(dictionary->text())) {
      if (title.size() != 1) continue;
      ++oneCharacterTitles;
      EXPECT_TRUE(dictionary->contains(title));
      EXPECT_EQ(s(splitter.Run(title.toString(), type)), "") << s(title.toString());
    }
    const QString number = DictionaryResource::lastLine(dictionary->text());
    ASSERT_FALSE(number.isEmpty());
    EXPECT_TRUE(dictionary->text().contains(QStringLiteral("\r\n") + number + QChar(u'\0')));
    // A list may one day hold a title that equals its count (a film called "2046"): then that
    // title line matches, rightly, and the number says nothing here.
    if (dictionary->contains(number)) continue;
    ++numbersChecked;
    EXPECT_EQ(s(splitter.Run(number, type)), "");
    EXPECT_EQ(s(splitter.Run(QStringLiteral("-") + number + QStringLiteral("-"), type)), "");
  }
  EXPECT_GT(numbersChecked, 0);
  EXPECT_GT(oneCharacterTitles, 0) << "the music list holds one-character titles";
}

// The set gives what searching the dictionary's text gives, on names built from real titles,
// fragments of them, separators and noise.
TEST(WordSplitter, MatchesSearchingTheDictionaryText) {
  const WordSplitter splitter;
  std::mt19937 random(20240607);
  const QString noise = QStringLiteral("ab xyzQ12 版本高清无损的了-_.()[]（）《》，。 \t");
  for (int type = 1; type <= 3; ++type) {
    SCOPED_TRACE(type);
    const TitleDictionary* dictionary = TitleDictionary::forType(type);
    ASSERT_NE(dictionary, nullptr);
    const QList<QStringView> titles = DictionaryResource::titleLines(dictionary->text());
    ASSERT_FALSE(titles.isEmpty());
    for (int n = 0; n < 300; ++n) {
      QString name;
      const int parts = 1 + int(random() % 5);
      for (int p = 0; p < parts; ++p) {
        const QString title = titles[qsizetype(random() % titles.size())].toString();
        switch (random() % 4) {
          case 0: name += title; break;
          case 1: name += title.mid(qsizetype(random() % (title.size() + 1))); break;
          case 2: name += title.left(qsizetype(random() % (title.size() + 1))); break;
          default: name += title.toLower(); break;
        }
        for (int k = int(random() % 4); k > 0; --k) name += noise[qsizetype(random() % noise.size())];
      }
      ASSERT_EQ(s(splitter.Run(name, type)), s(referenceSplit(name, dictionary->text()))) << s(name);
    }
  }
}

TitleDictionary dictionaryOf(const QStringList& titles, const QString& lastLine = QStringLiteral("122")) {
  return TitleDictionary(DictionaryResource::build(titles, lastLine));
}

TEST(WordSplitter, BackwardMaximumMatching) {
  struct Case {
    QStringList titles;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {{"AB", "ABC"}, "ABC", "|ABC"},         // the longest tail wins
      {{"XA", "BC", "ABC"}, "XABC", "|ABC"},  // from the right: ABC, then X alone
      {{"XA", "BC"}, "XABC", "|XA|BC"},
      {{"AB"}, "ABxyz", "|AB"},                                          // unmatched characters dropped from the right
      {{"AB"}, "ABABAB", "|AB|AB|AB"},                                   // repeats are found each time
      {{"AB"}, "ab", ""},                                                // letter case counts
      {{"A"}, "AAAA", ""},                                               // one character is never a title
      {{"0123456789abcdef"}, "x0123456789abcdef", "|0123456789abcdef"},  // 16 characters
      {{"0123456789abcdefg"}, "0123456789abcdefg", ""},                  // 17 never match
      {{"AB", "CD"}, "AB|CD||AB", "|AB|CD|AB"},                          // runs of separators collapse
      {{"A B"}, "A B", "|A B"},                                          // inner blanks belong to the title
      {{"122"}, "122", "|122"},                                          // a title line, not the last line
      {{"AB"}, "122", ""},                                               // the last line is no title
      {{"AB"}, "AB\r\nAB", "|AB|AB"},                                    // CR and LF separate
  };
  const WordSplitter splitter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TitleDictionary dictionary = dictionaryOf(c.titles);
    EXPECT_EQ(s(splitter.split(QString::fromUtf8(c.name), dictionary)), c.expected);
  }
}

TEST(WordSplitter, LongNamesNeedNoDeepRecursion) {
  const TitleDictionary dictionary = dictionaryOf({QStringLiteral("AB")});
  const WordSplitter splitter;
  const QString name = QStringLiteral("AB").repeated(100000) + QStringLiteral("x").repeated(100000);
  const QString result = splitter.split(name, dictionary);
  EXPECT_EQ(result.size(), 300000);
  EXPECT_TRUE(result.startsWith(QStringLiteral("|AB|AB")));
  EXPECT_TRUE(result.endsWith(QStringLiteral("|AB")));
}

TEST(WordSplitter, RegReplace) {
  struct Case {
    const char* input;
    const char* expression;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {"|a||b|||c|", "\\|+", "|", "|a|b|c|"},
      {"ABCabc", "b", "x", "AxCaxc"},                     // global and without regard to case
      {"one\ntwo\nthree", "^t", "T", "one\nTwo\nThree"},  // ^ at every line start
      {"John Smith", "(\\w+) (\\w+)", "$2 $1", "Smith John"},
      {"cost", "o", "[$&]", "c[o]st"},
      {"ab", "b", "$$", "a$"},
      {"abc", "b", "<$`|$'>", "a<a|c>c"},
      {"abc", "(b)", "$9", "a$9c"},  // a group that does not exist stays text
      {"abc", "x*", "-", "-a-b-c-"},
      {"", "a", "b", ""},
      {"abc", "(", "x", ""},  // an expression that does not compile
      {"abc", "[", "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(s(WordSplitter::RegReplace(QString::fromUtf8(c.input), QString::fromUtf8(c.expression),
                                         QString::fromUtf8(c.replacement))),
              c.expected);
  }
}

}  // namespace
