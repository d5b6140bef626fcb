/*
 * Pins down the byte format of the title dictionaries and checks the three the program carries.
 * DictionaryResource::build joins the titles and a last line with CR LF in code page 936 and pads
 * with zero bytes; after decoding, titleLines and lastLine take that text apart again. The last
 * test follows the same path for resources 101 to 103 and then looks up the titles of the plain
 * lists through TitleDictionary.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "client/words/DictionaryResource.h"
#include "client/words/TitleDictionary.h"
#include "client/words/TitlePunctuation.h"
#include "platform/Cp936.h"

namespace {

// The views point into the decoded text, which must outlive them; copying gives lists that can be
// compared with the expected strings.
QStringList viewsToStrings(const QList<QStringView>& views) {
  QStringList out;
  for (QStringView v : views) out << v.toString();
  return out;
}

TEST(DictionaryResource, BuildWritesTheResourceFormat) {
  const QStringList titles = {QStringLiteral("七里香"), QStringLiteral("The Ring"), QStringLiteral("后来")};
  const QByteArray bytes = DictionaryResource::build(titles, QStringLiteral("3"));
  // The leading CR LF gives the first title a line end before it, as titleLines requires. The last
  // line has none after it, which keeps it from counting as a title.
  const QByteArray text = Cp936::encode(u"\r\n七里香\r\nThe Ring\r\n后来\r\n3");
  ASSERT_TRUE(bytes.startsWith(text));
  const QByteArray padding = bytes.mid(text.size());
  // At least one zero always follows the text, so its end can be found. Here the text has 27
  // bytes, and five zeros bring it to 32.
  EXPECT_GE(padding.size(), 1);
  EXPECT_LE(padding.size(), 8);
  EXPECT_EQ(padding, QByteArray(padding.size(), '\0'));
  EXPECT_EQ(bytes.size() % 8, 0);
}

TEST(DictionaryResource, RoundTrip) {
  // Duplicates and empty titles must come back in place, since the lists are compared item by
  // item.
  const QList<QStringList> lists = {
      {},
      {QStringLiteral("A")},
      {QStringLiteral("七里香"), QStringLiteral("后来"), QStringLiteral("现场"), QStringLiteral("后来")},
      {QStringLiteral("Home Sweet Home"), QStringLiteral(""), QStringLiteral("坐标换带计算")},
      {QStringLiteral("1234567")},  // seven bytes: the padding fills a whole block
  };
  for (const QStringList& titles : lists) {
    SCOPED_TRACE(titles.join(QLatin1Char(',')).toStdString());
    const QByteArray bytes = DictionaryResource::build(titles, QString::number(titles.size()));
    // The padding is decoded along with the text, so lastLine has to leave the trailing zeros out
    // for the count to match.
    const QString text = Cp936::decode(bytes);
    EXPECT_EQ(viewsToStrings(DictionaryResource::titleLines(text)), titles);
    EXPECT_EQ(DictionaryResource::lastLine(text), QString::number(titles.size()));
  }
}

// The title lines are exactly the texts found between two CR LF pairs.
TEST(DictionaryResource, TitleLinesAreTheTextsBetweenLineEnds) {
  struct Case {
    QString text;
    QStringList lines;
    QString last;
  };
  const QString nuls(2, QChar(u'\0'));
  // One CR LF can end a line and begin the next, so two in a row enclose an empty title. Text
  // before the first pair is no title, as with x in the fifth case. Zeros are dropped only at the
  // end of the last line; inside a title they stay.
  const Case cases[] = {
      {"", {}, ""},
      {"abc", {}, "abc"},
      {"\r\nabc", {}, "abc"},
      {"abc\r\n", {}, ""},  // the first line has no CR LF before it
      {"x\r\nA\r\nB", {"A"}, "B"},
      {"\r\nA\r\n\r\nB\r\n9" + nuls, {"A", "", "B"}, "9"},
      {"\r\nA\rB\r\nC\nD\r\n7", {"A\rB", "C\nD"}, "7"},  // lone CR or LF stay inside a line
      {"\r\r\nA\r\n\n", {"A"}, "\n"},
      {"\r\nA" + nuls + "B\r\n1", {"A" + nuls + "B"}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(viewsToStrings(DictionaryResource::titleLines(c.text)), c.lines);
    EXPECT_EQ(DictionaryResource::lastLine(c.text), c.last);
  }
}

TEST(DictionaryResource, MissingResourceReadsEmpty) {
  // An unknown number gives an empty array, not an error.
  EXPECT_TRUE(DictionaryResource::read(104).isEmpty());
  EXPECT_TRUE(DictionaryResource::read(0).isEmpty());
}

// The program's three dictionaries: their format, the example titles, and enough titles to help.
TEST(DictionaryResource, ProgramDictionaries) {
  struct Case {
    int type;
    int resource;
    const char* list;
    QStringList examples;
  };
  const Case cases[] = {
      {1, 101, "music.txt", {"七里香", "后来", "现场"}},
      {2, 102, "film.txt", {"The Ring", "Home Sweet Home"}},
      {3, 103, "software.txt", {"坐标换带计算", "做题精灵"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    EXPECT_EQ(TitleDictionary::resourceFor(c.type), c.resource);
    EXPECT_EQ(DictionaryResource::resourcePath(c.resource), QStringLiteral(":/res/TEXT/%1").arg(c.resource));
    const QByteArray bytes = DictionaryResource::read(c.resource);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("\r\n"));
    EXPECT_TRUE(bytes.endsWith('\0'));
    EXPECT_EQ(bytes.size() % 8, 0);
    // The first zero ends the text. The check above that the data ends in a zero matters here,
    // because indexOf would otherwise return -1 and left would take everything.
    const QByteArray text = bytes.left(bytes.indexOf('\0'));
    EXPECT_FALSE(text.endsWith("\r\n"));
    EXPECT_EQ(bytes.mid(text.size()), QByteArray(bytes.size() - text.size(), '\0'));

    const QString decoded = Cp936::decode(bytes);
    const QList<QStringView> lines = DictionaryResource::titleLines(decoded);
    // The last line of these dictionaries holds the number of titles, duplicates and empty ones
    // included.
    EXPECT_EQ(DictionaryResource::lastLine(decoded), QString::number(lines.size()));
    QSet<QString> usable;
    for (QStringView line : lines) {
      // Only lengths from 2 to 16 count as usable, and the set counts a repeated title once.
      if (line.size() >= 2 && line.size() <= 16) usable.insert(line.toString());
    }
    EXPECT_GE(usable.size(), 2000);

    const TitleDictionary* dictionary = TitleDictionary::forType(c.type);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary, TitleDictionary::forType(c.type)) << "loaded once and kept";
    for (const QString& example : c.examples) EXPECT_TRUE(dictionary->contains(example)) << example.toStdString();

    // Every usable title of the plain list made it into the resource unchanged.
    QFile list(QStringLiteral(VELTRO_SOURCE_DIR "/client/words/dict/") + QLatin1String(c.list));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    int checked = 0;
    for (const QString& raw : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
      const QString title = raw.trimmed();
      if (title.isEmpty() || title.startsWith(QLatin1Char('#')) || title.size() > 16) continue;
      bool separator = false;
      for (QChar ch : title) separator = separator || TitlePunctuation::contains(ch.unicode());
      // Titles containing a separator, or changed by a trip through code page 936, are left out
      // because the resource need not hold them unchanged.
      if (separator || Cp936::decode(Cp936::encode(title)) != title) continue;
      EXPECT_TRUE(dictionary->contains(title)) << title.toStdString();
      ++checked;
    }
    // Guards against a loop that passes only because nearly every line was skipped.
    EXPECT_GE(checked, 2000);
  }
}

}  // namespace
