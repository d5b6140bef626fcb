// Replacing a file whole, in one piece or streamed: the target changes only at the rename, and
// every failure is reported with the old file kept.
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QDir>

#include "platform/AtomicFile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestFolder.h"

namespace {

// The marker keeps a file that cannot be opened from passing as an empty one.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A failed ASSERT here leaves only this helper. The calling test is marked as failed but goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

std::string name(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The names in a folder other than the given ones: leftovers.
QStringList othersIn(const QString& folder, const QStringList& known) {
  QStringList others;
  // Hidden entries are listed too, since a leftover whose name begins with a dot would otherwise
  // go unseen.
  for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    if (!known.contains(entry)) others << entry;
  }
  return others;
}

}  // namespace

TEST(AtomicStream, TheTargetChangesOnlyAtTheCommitWithTheModeAsked) {
  TestFolder folder;
  const QString target = folder.file(QStringLiteral("veltro.exe"));
  const QString temporary = folder.file(QStringLiteral("~veltro.exe.tmp"));
  writeFile(target, "old");
  // Under this mask a plain create with 0755 would end up as 0700. The check for 0755 below thus
  // shows that the mode asked for is set whatever the mask.
  umask(077);
  AtomicFile::Stream stream(name(target), name(temporary), AtomicFile::Access::Program);
  ASSERT_EQ(stream.begin(), 0);
  ASSERT_EQ(stream.write("first try"), 0);
  // A new attempt starts from nothing.
  ASSERT_EQ(stream.begin(), 0);
  ASSERT_EQ(stream.write("ne"), 0);
  ASSERT_EQ(stream.write("w"), 0);
  // After finish() the new bytes are complete but still under the temporary name, and the target
  // keeps the old ones. Only commit() swaps them, and it leaves no temporary file.
  ASSERT_EQ(stream.finish(), 0);
  EXPECT_EQ(readFile(target), QByteArray("old"));
  EXPECT_EQ(readFile(temporary), QByteArray("new"));
  ASSERT_EQ(stream.commit(), 0);
  umask(022);
  EXPECT_EQ(readFile(target), QByteArray("new"));
  EXPECT_FALSE(QFileInfo::exists(temporary));
  struct stat status {};
  ASSERT_EQ(::stat(name(target).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0755u);
  // Only a finished file is renamed.
  AtomicFile::Stream unfinished(name(target), name(temporary), AtomicFile::Access::Program);
  ASSERT_EQ(unfinished.begin(), 0);
  // Without finish() the commit is refused with EBADF, so a partly written file cannot replace the
  // target.
  EXPECT_EQ(unfinished.commit(), EBADF);
  unfinished.discard();
  EXPECT_FALSE(QFileInfo::exists(temporary));
  EXPECT_EQ(readFile(target), QByteArray("new"));
}

TEST(AtomicStream, ALinkPlantedUnderTheTemporaryNameIsNotFollowed) {
  TestFolder folder;
  const QString victim = folder.file(QStringLiteral("victim"));
  writeFile(victim, "keep");
  const QString temporary = folder.file(QStringLiteral("~veltro.exe.tmp"));
  // The link points to an existing file, so an open that followed it would succeed and could
  // overwrite "keep".
  ASSERT_EQ(::symlink(name(victim).c_str(), name(temporary).c_str()), 0);
  AtomicFile::Stream stream(name(folder.file(QStringLiteral("veltro.exe"))), name(temporary),
                            AtomicFile::Access::Program);
  // ELOOP is what open() reports for a symbolic link when told not to follow one. The stream then
  // has no open file, hence EBADF from the write.
  EXPECT_EQ(stream.begin(), ELOOP);
  EXPECT_EQ(stream.write("x"), EBADF);
  EXPECT_EQ(readFile(victim), QByteArray("keep"));
}

TEST(AtomicStream, AGeneratedTemporaryFileGoesWithAnUncommittedWriter) {
  TestFolder folder;
  const QString target = folder.file(QStringLiteral("MessionData.xml"));
  {
    // With an empty temporary name the stream picks its own, which temporaryPath() returns.
    // Leaving the block without a commit destroys the stream, and its file must go with it.
    AtomicFile::Stream stream(name(target), {}, AtomicFile::Access::Private);
    ASSERT_EQ(stream.begin(), 0);
    ASSERT_EQ(stream.write("half"), 0);
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(stream.temporaryPath().c_str())));
  }
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// On a full disk both forms report ENOSPC and leave the old file and no leftovers.
TEST(AtomicFileOnAFullDisk, FailuresKeepTheOldFile) {
  TestFolder folder;
  FullDisk disk(folder.file(QStringLiteral("disk")));
  REQUIRE_FULL_DISK(disk);
  const QString target = disk.folder() + QStringLiteral("/userdata.bdb");
  const QString temporary = disk.folder() + QStringLiteral("/~userdata.tmp");
  // Written while there is still room, because once the disk is full the old content could not be
  // stored.
  writeFile(target, "old");
  disk.fill();
  const QStringList known{QStringLiteral("userdata.bdb")};
  // Taken after the disk is filled, so whatever files take up the space are part of the baseline.
  // A later difference is then a leftover of the write under test.
  const QStringList filler = othersIn(disk.folder(), known);

  EXPECT_EQ(AtomicFile::replace(name(target), std::string(64 * 1024, 'x'), AtomicFile::Access::Private), ENOSPC);
  EXPECT_EQ(readFile(target), QByteArray("old"));
  EXPECT_EQ(othersIn(disk.folder(), known), filler);

  AtomicFile::Stream stream(name(target), name(temporary), AtomicFile::Access::Private);
  // Creating the file still works on the full disk; the lack of space shows only once data is
  // written.
  ASSERT_EQ(stream.begin(), 0);
  EXPECT_EQ(stream.write(std::string(64 * 1024, 'x')), ENOSPC);
  stream.discard();
  EXPECT_EQ(readFile(target), QByteArray("old"));
  EXPECT_EQ(othersIn(disk.folder(), known), filler);

  // With space given back the same call succeeds on the same target, so the failed attempts did
  // not block later ones.
  disk.release();
  EXPECT_EQ(AtomicFile::replace(name(target), "new", AtomicFile::Access::Private), 0);
  EXPECT_EQ(readFile(target), QByteArray("new"));
}
