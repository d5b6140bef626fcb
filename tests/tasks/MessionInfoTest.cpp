/*
 * Checks the task record by itself: its empty state, the values it derives from its local file,
 * and the body it builds for registering a file. Setting the local file also sets the remote name,
 * while existence, size, name and extension follow from the path and the file on disk. The body
 * combines these with the stored fields and with the login name and password digest in the shared
 * Variable::CurUser, so tests of the body set what they need there first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "client/digest/Md5Encrypt.h"
#include "client/state/Variable.h"
#include "client/tasks/MessionInfo.h"
#include "tests/tasks/TasksFixture.h"

namespace {

using TaskRecordTest = TasksTest;

TEST_F(TaskRecordTest, StartsEmptyAndInitEmptiesEveryMember) {
  MessionInfo task;
  // Shared by both checks, so a new record and one emptied by Init are held to the same list of
  // values.
  const auto expectEmpty = [](const MessionInfo& t) {
    EXPECT_EQ(t.FID(), 0);
    EXPECT_TRUE(t.LocalFile().isEmpty());
    EXPECT_TRUE(t.RemoteFileName().isEmpty());
    EXPECT_EQ(t.pTypeID(), 0);
    EXPECT_EQ(t.mTypeID(), 0);
    EXPECT_TRUE(t.Content().isEmpty());
    EXPECT_TRUE(t.FETag().isEmpty());
    EXPECT_EQ(t.FLockType(), 0);
    EXPECT_TRUE(t.FLockValue().isEmpty());
    EXPECT_EQ(t.UpLoadState(), 0);
    EXPECT_FALSE(t.FileExists());
    EXPECT_EQ(t.FileSize(), 0);
  };
  expectEmpty(task);
  task.setFID(7);
  // A file that really exists is used, so that FileExists and FileSize have something to lose when
  // Init runs.
  task.setLocalFile(makeFile(QStringLiteral("a.txt"), 3));
  task.setpTypeID(1);
  task.setmTypeID(2);
  task.setContent(QStringLiteral("x"));
  task.setFETag(randomTag());
  task.setFLockType(2);
  task.setFLockValue(QStringLiteral("pw"));
  task.setUpLoadState(2);
  task.Init();
  expectEmpty(task);
}

TEST_F(TaskRecordTest, WritingLocalFileSetsTheRemoteName) {
  MessionInfo task;
  task.setLocalFile(QStringLiteral("/home/u/音乐/歌曲 1.mp3"));
  EXPECT_EQ(task.RemoteFileName(), QStringLiteral("歌曲 1.mp3"));
  task.setRemoteFileName(QStringLiteral("other.mp3"));
  EXPECT_EQ(task.RemoteFileName(), QStringLiteral("other.mp3"));
  // Backslashes separate folders too, whatever the platform, and the new local path replaces the
  // remote name set by hand just before.
  task.setLocalFile(QStringLiteral("C:\\files\\old.rar"));  // a path from an older store
  EXPECT_EQ(task.RemoteFileName(), QStringLiteral("old.rar"));
}

TEST_F(TaskRecordTest, DerivedValuesFollowTheFile) {
  struct Case {
    const char* name;  // created under files/ unless null path is wanted
    qint64 size;
    bool create;
    bool exists;
    qint32 fileSize;
    const char* fileName;
    const char* fileExt;
  };
  // The last dot divides name and extension: "archive.tar.gz" gives "archive.tar" and "gz", and
  // "trailing." gives an empty extension. An empty file still exists and keeps its name, whereas a
  // file counted as missing has no name, extension or size.
  const Case cases[] = {
      {"song.mp3", 10, true, true, 10, "song", "mp3"},
      {"archive.tar.gz", 5, true, true, 5, "archive.tar", "gz"},
      {"noext", 4, true, true, 4, "noext", ""},
      {"trailing.", 4, true, true, 4, "trailing", ""},
      {"empty.txt", 0, true, true, 0, "empty", "txt"},
      {".hidden.txt", 10, true, false, 0, "", ""},  // hidden files count as missing
      {"missing.txt", 0, false, false, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    // For a case that creates nothing the path is only put together, so it leads to no file.
    const QString path = c.create ? makeFile(name, c.size) : folder->file(QStringLiteral("files/") + name);
    MessionInfo task;
    task.setLocalFile(path);
    EXPECT_EQ(task.FileExists(), c.exists);
    EXPECT_EQ(task.FileSize(), c.fileSize);
    EXPECT_EQ(task.FileName(), QString::fromUtf8(c.fileName));
    EXPECT_EQ(task.FileExt(), QString::fromUtf8(c.fileExt));
  }

  MessionInfo folderTask;
  QDir().mkpath(folder->file(QStringLiteral("files/adir.d")));
  folderTask.setLocalFile(folder->file(QStringLiteral("files/adir.d")));
  EXPECT_FALSE(folderTask.FileExists());  // a folder is not a file
  MessionInfo none;
  EXPECT_FALSE(none.FileExists());
}

TEST_F(TaskRecordTest, FileSizeIsZeroFromTwoGibibytesOn) {
  MessionInfo below;
  // 2^31 - 1 = 2147483647 is the largest value a qint32 holds, so this is the last size reported
  // as it is.
  below.setLocalFile(makeFile(QStringLiteral("below.bin"), (qint64(1) << 31) - 1, 1, true));
  EXPECT_EQ(below.FileSize(), 2147483647);
  MessionInfo at;
  at.setLocalFile(makeFile(QStringLiteral("at.bin"), qint64(1) << 31, 1, true));
  EXPECT_TRUE(at.FileExists());
  // Size 0 therefore does not mean that a file is empty or missing; FileExists has to be asked
  // separately.
  EXPECT_EQ(at.FileSize(), 0);
  MessionInfo above;
  // 5 * 2^30 = 5368709120 would leave 1073741824 if merely cut to 32 bits, so this case tells a
  // range check from a truncation, which the exact 2^31 case shows less plainly.
  above.setLocalFile(makeFile(QStringLiteral("above.bin"), qint64(5) << 30, 1, true));
  EXPECT_EQ(above.FileSize(), 0);
}

TEST_F(TaskRecordTest, PostStringCarriesTheFieldsInOrder) {
  Variable::CurUser.LoginName = QStringLiteral("tester");
  Variable::CurUser.PassMD5 = QStringLiteral("0123456789abcdef");
  const QString tag = QStringLiteral("0123456789abcdef0123456789abcdef");

  MessionInfo locked;
  locked.setLocalFile(makeFile(QStringLiteral("歌曲 a&b.mp3"), 1234));
  locked.setFETag(tag);
  locked.setpTypeID(1);
  locked.setmTypeID(101);
  locked.setContent(QStringLiteral("好 x=1+2#"));
  locked.setFLockType(2);
  locked.setFLockValue(QStringLiteral("secret"));
  locked.setFID(0);
  // Text is percent-encoded from its code page 936 bytes, so 歌 becomes %B8%E8, a space %20 and "&"
  // %26. The extension is left out of FileName and sent as FileExt, and the lock password goes out
  // as a 16-digit MD5 digest.
  EXPECT_EQ(locked.getPostString(),
            QStringLiteral("FileName=%B8%E8%C7%FA%20a%26b&pTypeID=1&mTypeID=101&Content=%BA%C3%20x%3D1%2B2%23"
                           "&FileSize=1234&FileETag=0123456789abcdef0123456789abcdef&FileLockType=2&FileLockValue=") +
                Md5Encrypt::shared().Md5(QStringLiteral("secret"), 16) +
                QStringLiteral("&FileExt=mp3&FID=0&USerName=tester&password=0123456789abcdef"));

  // A shared file sends 0 and the digest of the empty text; a held file its number.
  MessionInfo shared;
  shared.setLocalFile(makeFile(QStringLiteral("notes.txt"), 5));
  shared.setFETag(tag);
  shared.setpTypeID(3);
  shared.setmTypeID(301);
  shared.setFID(4321);
  // The digest of the empty text is the middle 16 digits of its full MD5,
  // d41d8cd98f00b204e9800998ecf8427e.
  EXPECT_EQ(shared.getPostString(),
            QStringLiteral("FileName=notes&pTypeID=3&mTypeID=301&Content=&FileSize=5"
                           "&FileETag=0123456789abcdef0123456789abcdef&FileLockType=0&FileLockValue=8f00b204e9800998"
                           "&FileExt=txt&FID=4321&USerName=tester&password=0123456789abcdef"));
}

TEST_F(TaskRecordTest, AnExtensionCannotAddFieldsToThePostString) {
  Variable::CurUser.LoginName = QStringLiteral("a&FID=9");
  MessionInfo task;
  // The part after the last dot is "y&FID=7". Sent unencoded it would bring a second FID field, as
  // would the login name above; encoded it becomes "y%26FID%3D7", which leaves one "&FID=" in the
  // body.
  task.setLocalFile(makeFile(QStringLiteral("x.y&FID=7"), 5));
  task.setFETag(randomTag());
  const QString body = task.getPostString();
  EXPECT_EQ(body.count(QStringLiteral("&FID=")), 1) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("&FileExt=y%26FID%3D7&"))) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("&USerName=a%26FID%3D9&"))) << body.toStdString();
}

}  // namespace
