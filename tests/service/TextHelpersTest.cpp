/*
 * Checks text helpers that need neither a session nor the service: size formatting, level
 * captions, path parts and splitting at a separator. The larger tests walk a table and put the
 * row's input in the failure message. Only the locale test touches process-wide state, and it puts
 * the default back before it ends.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QLocale>

#include "client/service/SubM.h"
#include "client/session/AccountLines.h"

namespace {

struct SizeCase {
  QString value;
  qint16 digits;
  const char* text;
};

TEST(FormatSize, UnitsBoundariesAndGrouping) {
  // Sizes below 1024 stay in bytes, KB runs up to and including 1048576, MB starts one byte above
  // that, and GB starts at 1073741824 itself. Rounding comes after the unit is chosen: 1073741823
  // / 1048576 is just under 1024 and prints as 1,024.00MB. Bytes ignore the digits argument, so
  // 1023.5 keeps its fraction, and -5 is shown in bytes.
  const SizeCase cases[] = {
      {QStringLiteral("0"), 2, "0B"},
      {QStringLiteral("512"), 2, "512B"},
      {QStringLiteral("1023"), 2, "1023B"},
      {QStringLiteral("1024"), 2, "1.00KB"},
      {QStringLiteral("1536"), 2, "1.50KB"},
      {QStringLiteral("1048576"), 2, "1,024.00KB"},  // exactly 1024² is still KB
      {QStringLiteral("1048577"), 2, "1.00MB"},
      {QStringLiteral("1073741823"), 2, "1,024.00MB"},
      {QStringLiteral("1073741824"), 2, "1.00GB"},
      {QStringLiteral("5497558138880"), 2, "5,120.00GB"},
      {QStringLiteral(""), 2, "0B"},
      {QStringLiteral("abc"), 2, "0B"},
      {QStringLiteral("-5"), 2, "-5B"},
      {QStringLiteral("2048xyz"), 2, "2.00KB"},  // the leading number counts
      {QStringLiteral("  3072"), 1, "3.0KB"},
      {QStringLiteral("1536"), 0, "2KB"},
      {QStringLiteral("10240"), 3, "10.000KB"},
      {QStringLiteral("1023.5"), 2, "1023.5B"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    EXPECT_EQ(SubM::FormatSize(c.value, c.digits), QString::fromUtf8(c.text));
  }
  // The overload for numbers follows the same units: 1572864 / 1048576 = 1.5.
  EXPECT_EQ(SubM::FormatSize(1572864.0, 2), QStringLiteral("1.50MB"));
}

TEST(FormatSize, FiguresBeyondAnyNumberShowAsNone) {
  const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));  // past the largest double
  EXPECT_EQ(SubM::leadingNumber(huge), 0.0);
  EXPECT_EQ(SubM::FormatSize(huge, 2), QStringLiteral("0B"));
  // Infinities and NaN can reach the numeric overload directly, without passing through
  // leadingNumber().
  EXPECT_EQ(SubM::FormatSize(std::numeric_limits<double>::infinity(), 2), QStringLiteral("0B"));
  EXPECT_EQ(SubM::FormatSize(-std::numeric_limits<double>::infinity(), 2), QStringLiteral("0B"));
  EXPECT_EQ(SubM::FormatSize(std::numeric_limits<double>::quiet_NaN(), 2), QStringLiteral("0B"));
  // A negative level is shown as 0 and gets the title of that level.
  EXPECT_EQ(AccountLines::levelText(-1), QStringLiteral("0 级 子爵"));
  EXPECT_EQ(AccountLines::levelText(12), QStringLiteral("12 级 伯爵"));
}

TEST(FormatSize, GroupingIgnoresTheLocale) {
  const QLocale saved;
  // German formatting swaps the two separators and would give 1.024,00KB.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(SubM::FormatSize(QStringLiteral("1048576"), 2), QStringLiteral("1,024.00KB"));
  // The check above is an EXPECT, which carries on after a failure, so this line still restores
  // the default for later tests.
  QLocale::setDefault(saved);
}

struct PathCase {
  const char* path;
  const char* name;
  const char* bare;
  const char* ext;
};

TEST(GetPathPart, NameBareNameAndExtension) {
  // The extension begins after the last dot, so archive.tar.gz splits into archive.tar and gz. A
  // name that starts with its only dot is all extension and has an empty bare name.
  const PathCase cases[] = {
      {"C:\\dir\\song.mp3", "song.mp3", "song", "mp3"},
      {"a/b\\c.txt", "b\\c.txt", "b\\c", "txt"},  // "/" is looked for first
      {"/home/u/README", "README", "README", ""},
      {"archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
      {"dir/", "", "", ""},
      {"", "", "", ""},
      {"/x/.hidden", ".hidden", "", "hidden"},
      {"/x/歌曲.wav", "歌曲.wav", "歌曲", "wav"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    const QString path = QString::fromUtf8(c.path);
    // Part 0 is the file name, with the flag choosing whether the extension stays, and part 1 is
    // the extension. The other part numbers tried here, 2 and -1, give an empty string.
    EXPECT_EQ(SubM::GetPathPart(path, 0, true), QString::fromUtf8(c.name));
    EXPECT_EQ(SubM::GetPathPart(path, 0, false), QString::fromUtf8(c.bare));
    EXPECT_EQ(SubM::GetPathPart(path, 1, false), QString::fromUtf8(c.ext));
    EXPECT_EQ(SubM::GetPathPart(path, 2, true), QString());
    EXPECT_EQ(SubM::GetPathPart(path, -1, true), QString());
  }
}

TEST(SeparatorSplit, LeftAndRightOfTheFirstSeparator) {
  EXPECT_EQ(SubM::LeftOfStr(QStringLiteral("Success:Message->text"), QStringLiteral(":")), QStringLiteral("Success"));
  EXPECT_EQ(SubM::RightOfStr(QStringLiteral("Success:Message->text"), QStringLiteral(":")),
            QStringLiteral("Message->text"));
  EXPECT_EQ(SubM::LeftOfStr(QStringLiteral("a->b->c"), QStringLiteral("->")), QStringLiteral("a"));
  EXPECT_EQ(SubM::RightOfStr(QStringLiteral("a->b->c"), QStringLiteral("->")), QStringLiteral("b->c"));
  // Without the separator both sides are empty, not the whole text. The result alone therefore
  // does not tell a missing separator from an empty side, as in "|ab" below.
  EXPECT_EQ(SubM::LeftOfStr(QStringLiteral("abc"), QStringLiteral("|")), QString());
  EXPECT_EQ(SubM::RightOfStr(QStringLiteral("abc"), QStringLiteral("|")), QString());
  EXPECT_EQ(SubM::LeftOfStr(QStringLiteral("aBc"), QStringLiteral("b")), QString()) << "case-sensitive";
  EXPECT_EQ(SubM::RightOfStr(QStringLiteral("ab|"), QStringLiteral("|")), QString());
  EXPECT_EQ(SubM::LeftOfStr(QStringLiteral("|ab"), QStringLiteral("|")), QString());
}

}  // namespace
