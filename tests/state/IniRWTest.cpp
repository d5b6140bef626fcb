/*
 * Pins down how IniRW reads and writes an INI file, mostly by comparing the exact bytes on disk.
 * The fixture binds ini to veltroset.ini in a fresh TestFolder, and its helpers write and read
 * that file directly, past IniRW. GetIniS stores its default when a key is missing or empty, while
 * readIniS and GetIniN leave the file alone. The expected bytes therefore depend on which calls
 * came before, and the steps inside a test cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "client/state/IniRW.h"
#include "platform/Cp936.h"
#include "tests/support/TestFolder.h"

namespace {

class IniRWTest : public ::testing::Test {
 protected:
  // Only the name is bound here. The file does not exist until a test writes it or IniRW stores a
  // value, and several tests rely on that.
  void SetUp() override { ini.AppProFileName(QStringLiteral("veltroset"), folder.path()); }
  void write(const QByteArray& bytes) { folder.write(QStringLiteral("veltroset.ini"), bytes); }
  QByteArray bytes() const { return folder.read(QStringLiteral("veltroset.ini")); }
  bool exists() const { return QFile::exists(folder.file(QStringLiteral("veltroset.ini"))); }

  TestFolder folder;
  IniRW ini;
};

TEST_F(IniRWTest, BindsToTheFileInTheFolder) {
  IniRW other;
  EXPECT_EQ(other.AppProFileName(QStringLiteral("veltroset"), folder.path()),
            folder.file(QStringLiteral("veltroset.ini")));
  // A separator already at the end of the folder must not be doubled in the returned path.
  EXPECT_EQ(other.AppProFileName(QStringLiteral("veltroset"), folder.path() + QLatin1Char('/')),
            folder.file(QStringLiteral("veltroset.ini")));
  EXPECT_EQ(other.AppProFileName(QStringLiteral("veltroset"), QString()), folder.file(QStringLiteral("veltroset.ini")));
  // A trailing backslash counts as a separator too. The same call binds the object to another
  // name, which fileName() then reports.
  EXPECT_EQ(other.AppProFileName(QStringLiteral("x"), folder.path() + QLatin1Char('\\')),
            folder.file(QStringLiteral("x.ini")));
  EXPECT_EQ(other.fileName(), folder.file(QStringLiteral("x.ini")));
  // A file already there in another case is the same file.
  folder.write(QStringLiteral("VeltroSet.INI"), "[Default]\r\nAutoMode=True\r\n");
  // Binding again after the file was written lets the lookup find VeltroSet.INI. If it were
  // missed, the read below would return the default "False" instead of "True".
  other.AppProFileName(QStringLiteral("veltroset"), folder.path());
  EXPECT_EQ(other.GetIniS(QStringLiteral("Default"), QStringLiteral("AutoMode"), QStringLiteral("False")),
            QStringLiteral("True"));
}

TEST_F(IniRWTest, ReadingAMissingKeyWritesItsDefault) {
  EXPECT_EQ(ini.GetIniS(QStringLiteral("Default"), QStringLiteral("AutoMode"), QStringLiteral("False")),
            QStringLiteral("False"));
  EXPECT_EQ(ini.GetIniS(QStringLiteral("Default"), QStringLiteral("RemberPassWord"), QStringLiteral("False")),
            QStringLiteral("False"));
  // The file, its section and both lines come from the two reads alone. The second key joins the
  // section that the first one made.
  EXPECT_EQ(bytes(), QByteArray("[Default]\r\nAutoMode=False\r\nRemberPassWord=False\r\n"));
  // A second read finds the stored value, not the new default.
  EXPECT_EQ(ini.GetIniS(QStringLiteral("Default"), QStringLiteral("AutoMode"), QStringLiteral("True")),
            QStringLiteral("False"));
  // An empty value is written over with the default.
  write("[Default]\r\nAutoMode=\r\n");
  EXPECT_EQ(ini.GetIniS(QStringLiteral("Default"), QStringLiteral("AutoMode"), QStringLiteral("False")),
            QStringLiteral("False"));
  EXPECT_EQ(bytes(), QByteArray("[Default]\r\nAutoMode=False\r\n"));
}

TEST_F(IniRWTest, NamesIgnoreCaseAndSpaces) {
  // The same key stands in two sections with different values, so a lookup that ignored the
  // section would be noticed.
  write("; comment\r\n[ Default ]\r\n  autoMODE  =   yes please  \r\n[Other]\r\nautomode=no\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // The cases vary the case of both names and put spaces around the key. Spaces around the stored
  // value are trimmed, but the one inside "yes please" stays. A missing key or section reads as
  // empty.
  const Case cases[] = {
      {"Default", "AutoMode", "yes please"},
      {"DEFAULT", "automode", "yes please"},
      {"default", " AutoMode ", "yes please"},
      {"other", "AUTOMODE", "no"},
      {"Default", "Missing", ""},
      {"Nowhere", "AutoMode", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.readIniS(QLatin1String(c.section), QLatin1String(c.key)), QLatin1String(c.value))
        << c.section << c.key;
  }
  // Writing finds the same key and keeps its spelling.
  ini.SetIniS(QStringLiteral("DEFAULT"), QStringLiteral("AUTOMODE"), QStringLiteral("True"));
  // The changed line is rebuilt as key=value, so its indent and the spaces around the equals sign
  // go. The comment line and the "[ Default ]" header are left as they were.
  EXPECT_EQ(bytes(), QByteArray("; comment\r\n[ Default ]\r\nautoMODE=True\r\n[Other]\r\nautomode=no\r\n"));
}

TEST_F(IniRWTest, ReadsAreCutAt143Bytes) {
  const QString ascii(200, QLatin1Char('a'));
  ini.SetIniS(QStringLiteral("S"), QStringLiteral("k"), ascii);
  // The limit applies to reading only: 200 characters are stored and 143 come back, with or
  // without a default.
  EXPECT_EQ(ini.readIniS(QStringLiteral("S"), QStringLiteral("k")), ascii.left(143));
  EXPECT_EQ(ini.GetIniS(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), ascii.left(143));
  // The whole value stays in the file.
  EXPECT_TRUE(bytes().contains(ascii.toLatin1()));

  // 100 double-byte characters are 200 bytes: 71 whole ones fit in 143.
  const QString chinese = QString(100, QChar(0x4E2D));
  ini.SetIniS(QStringLiteral("S"), QStringLiteral("c"), chinese);
  // A cut at exactly 143 bytes would split the 72nd character, since 71 take 142 bytes. The odd
  // byte is dropped rather than returned as half a character.
  EXPECT_EQ(ini.readIniS(QStringLiteral("S"), QStringLiteral("c")), chinese.left(71));
  ini.SetIniS(QStringLiteral("S"), QStringLiteral("m"), QStringLiteral("a") + chinese);  // 1 + 142 bytes fit exactly
  EXPECT_EQ(ini.readIniS(QStringLiteral("S"), QStringLiteral("m")), QStringLiteral("a") + chinese.left(71));

  // A NUL ends the value.
  write(QByteArray("[S]\r\nn=ab\0cd\r\n", 14));
  // The array is built with an explicit length of 14, because the literal would otherwise end at
  // its NUL. The stored "ab" is not empty, so the default "d" is not used.
  EXPECT_EQ(ini.GetIniS(QStringLiteral("S"), QStringLiteral("n"), QStringLiteral("d")), QStringLiteral("ab"));
}

TEST_F(IniRWTest, NumbersAndTheirRange) {
  write(
      "[N]\r\na=12\r\nb=-5\r\nc=12abc\r\nd=abc\r\ne=32767\r\nf=-32768\r\ng=32768\r\nh=-32769\r\ni=99999999999999999999\r\n"
      "j=+7\r\nk=\r\n");
  struct Case {
    const char* key;
    qint32 def;
    std::optional<qint16> expected;  // nothing: an error
  };
  // Leading digits count and the rest is ignored, so "12abc" gives 12, while "abc" and an empty
  // value give the default. The limits of 16 bits are accepted and one step past either is an
  // error. The default is held to the same range: 40000 throws even though the key is missing.
  const Case cases[] = {
      {"a", 0, 12},
      {"b", 0, -5},
      {"c", 0, 12},
      {"d", 9, 9},
      {"e", 0, 32767},
      {"f", 0, -32768},
      {"g", 0, std::nullopt},
      {"h", 0, std::nullopt},
      {"i", 0, std::nullopt},
      {"j", 0, 7},
      {"k", 4, 4},
      {"missing", -3, -3},
      {"missing", 40000, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    if (c.expected) {
      EXPECT_EQ(ini.GetIniN(QStringLiteral("N"), QLatin1String(c.key), c.def), *c.expected);
    } else {
      EXPECT_THROW(ini.GetIniN(QStringLiteral("N"), QLatin1String(c.key), c.def), IniRW::Error);
    }
  }
  const QByteArray before = bytes();
  ini.GetIniN(QStringLiteral("N"), QStringLiteral("missing"), 1);
  EXPECT_EQ(bytes(), before);  // only GetIniS writes its default back

  // SetIniN stores the full 32-bit range, wider than what GetIniN accepts, so the value is read
  // back as text. It is written as a subtraction because 2147483648 does not fit an int, even with
  // a minus sign before it.
  ini.SetIniN(QStringLiteral("N"), QStringLiteral("a"), -2147483647 - 1);
  EXPECT_EQ(ini.readIniS(QStringLiteral("N"), QStringLiteral("a")), QStringLiteral("-2147483648"));
}

TEST_F(IniRWTest, WritesGoInPlaceAtTheSectionsEndOrTheFilesEnd) {
  write("[A]\nx=1\n\n[B]\ny=2\n");  // LF alone is read too; writing gives CRLF
  ini.SetIniS(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("10"));
  ini.SetIniS(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
  ini.SetIniS(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("4"));
  // The new key z goes after the last line of section A and before the blank line that parts it
  // from B. Section C does not exist yet and is added at the end of the file.
  EXPECT_EQ(bytes(), QByteArray("[A]\r\nx=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n"));
  // A value cannot start a line of its own.
  ini.SetIniS(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("5\r\n[Default]\r\nAutoMode=True"));
  // The value is cut at its first line break. Otherwise the rest would be read later as a section
  // and a key, here turning AutoMode on.
  EXPECT_EQ(ini.readIniS(QStringLiteral("B"), QStringLiteral("y")), QStringLiteral("5"));
  EXPECT_EQ(ini.readIniS(QStringLiteral("Default"), QStringLiteral("AutoMode")), QString());
}

TEST_F(IniRWTest, DeletingKeysAndSections) {
  write("[A]\r\nx=1\r\ny=2\r\njunk line\r\n[B]\r\nz=3\r\n[C]\r\nx=4\r\n");
  ini.DelIniKey(QStringLiteral("a"), QStringLiteral("X"));
  // Only the x of section A goes. The x in section C stays, and so does the junk line.
  EXPECT_EQ(bytes(), QByteArray("[A]\r\ny=2\r\njunk line\r\n[B]\r\nz=3\r\n[C]\r\nx=4\r\n"));
  ini.DelIniSec(QStringLiteral("A"));
  // Deleting a section takes its header and everything up to the next header, the junk line
  // included.
  EXPECT_EQ(bytes(), QByteArray("[B]\r\nz=3\r\n[C]\r\nx=4\r\n"));
  ini.DelIniKey(QStringLiteral("B"), QStringLiteral("nope"));
  ini.DelIniSec(QStringLiteral("nope"));
  EXPECT_EQ(bytes(), QByteArray("[B]\r\nz=3\r\n[C]\r\nx=4\r\n"));
  // Nothing to delete in a missing file, and no file is made for it.
  QFile::remove(folder.file(QStringLiteral("veltroset.ini")));
  ini.DelIniKey(QStringLiteral("B"), QStringLiteral("z"));
  ini.DelIniSec(QStringLiteral("B"));
  EXPECT_FALSE(exists());
}

TEST_F(IniRWTest, RenamingASectionAsWritten) {
  // The data puts "[Old]" at the very start, twice more after a line break, and once in lower
  // case, and the file ends without a line break.
  write("[Old]\r\na=1\r\n[Old]\r\nb=2\r\n[old]\r\nc=3\r\n[X]\r\n[Old]\r\nd=4");
  ini.RenameIniSec(QStringLiteral("Old"), QStringLiteral("New"));
  // The first line has no line break before it; another case is another name; one more empty line.
  EXPECT_EQ(bytes(), QByteArray("[Old]\r\na=1\r\n[New]\r\nb=2\r\n[old]\r\nc=3\r\n[X]\r\n[New]\r\nd=4\r\n\r\n"));
  QFile::remove(folder.file(QStringLiteral("veltroset.ini")));
  // Unlike the delete calls, renaming in a missing file is an error, but it must not create the
  // file either.
  EXPECT_THROW(ini.RenameIniSec(QStringLiteral("a"), QStringLiteral("b")), IniRW::Error);
  EXPECT_FALSE(exists());
}

TEST_F(IniRWTest, FileIsCodePage936WithCrlf) {
  ini.SetIniS(QStringLiteral("用户"), QStringLiteral("名字"), QStringLiteral("中文 值"));
  const QByteArray expected =
      "[" + Cp936::encode(u"用户") + "]\r\n" + Cp936::encode(u"名字") + "=" + Cp936::encode(u"中文 值") + "\r\n";
  EXPECT_EQ(bytes(), expected);
  // The expected bytes above come from Cp936 itself, so an encoding mistake there could go
  // unnoticed. These literal bytes check the result independently.
  EXPECT_TRUE(bytes().contains("\xD6\xD0\xCE\xC4"));  // 中文
  EXPECT_EQ(ini.readIniS(QStringLiteral("用户"), QStringLiteral("名字")), QStringLiteral("中文 值"));
}

TEST_F(IniRWTest, JunkLinesAreSkippedAndKeptByteForByte) {
  // The junk holds a key before any section, a header without its closing bracket, bytes that are
  // not valid text, a line without an equals sign and a value without a key.
  const QByteArray junk("before=any section\r\n[broken\r\n\xFF\xFE\x81\r\nno equals sign\r\n=novalue\r\n");
  write(junk + "[Default]\r\n\x01garbage\x7F\r\nAutoMode = True\r\n");
  EXPECT_EQ(ini.readIniS(QStringLiteral("Default"), QStringLiteral("AutoMode")), QStringLiteral("True"));
  EXPECT_EQ(ini.readIniS(QStringLiteral("broken"), QStringLiteral("before")), QString());
  ini.SetIniS(QStringLiteral("Default"), QStringLiteral("RemberPassWord"), QStringLiteral("False"));
  // Only the new line is added. The existing "AutoMode = True" keeps its spaces, because lines
  // that are not being set are copied as bytes and not rebuilt.
  EXPECT_EQ(bytes(), junk + "[Default]\r\n\x01garbage\x7F\r\nAutoMode = True\r\nRemberPassWord=False\r\n");
}

TEST_F(IniRWTest, ReadingWithoutWriteBackNeverTouchesTheFile) {
  EXPECT_EQ(ini.readIniS(QStringLiteral("Service"), QStringLiteral("SiteRoot")), QString());
  EXPECT_FALSE(exists());
  write("[Default]\r\nAutoMode=False");
  EXPECT_EQ(ini.readIniS(QStringLiteral("Service"), QStringLiteral("SiteRoot")), QString());
  // Even the missing line break at the end must not be filled in by a read.
  EXPECT_EQ(bytes(), QByteArray("[Default]\r\nAutoMode=False"));
}

TEST_F(IniRWTest, WritesReplaceTheFileWhole) {
  write("[Default]\r\nAutoMode=False\r\n");
  // A second name for the old file: an in-place rewrite would change it too.
  const QString oldName = folder.file(QStringLiteral("old.ini"));
  // A hard link shares the inode of the old file. If the save puts a new file under the name,
  // old.ini keeps the old content; a rewrite in place would show up through both names.
  ASSERT_EQ(::link(QFile::encodeName(folder.file(QStringLiteral("veltroset.ini"))).constData(),
                   QFile::encodeName(oldName).constData()),
            0);
  ini.SetIniS(QStringLiteral("Default"), QStringLiteral("AutoMode"), QStringLiteral("True"));
  EXPECT_EQ(bytes(), QByteArray("[Default]\r\nAutoMode=True\r\n"));
  EXPECT_EQ(folder.read(QStringLiteral("old.ini")), QByteArray("[Default]\r\nAutoMode=False\r\n"));
  // An unchanged value leaves the file as it is.
  auto inode = [&] {
    struct stat st {};
    ::stat(QFile::encodeName(folder.file(QStringLiteral("veltroset.ini"))).constData(), &st);
    return st.st_ino;
  };
  // The inode number tells whether the file was replaced, which equal content alone would not
  // show. The key is spelled "autoMode" below, so a difference in case is no reason to write
  // either.
  const auto before = inode();
  ini.SetIniS(QStringLiteral("Default"), QStringLiteral("autoMode"), QStringLiteral("True"));
  EXPECT_EQ(inode(), before);
}

TEST_F(IniRWTest, AnUnboundObjectReadsNothingAndWritesNothing) {
  IniRW unbound;
  // Without a file the default still comes back, so callers get a usable value before binding.
  EXPECT_EQ(unbound.GetIniS(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
  unbound.SetIniS(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"));
  EXPECT_EQ(unbound.readIniS(QStringLiteral("A"), QStringLiteral("b")), QString());
}

}  // namespace
