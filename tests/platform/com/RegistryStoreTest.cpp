/*
 * Keeps a registry in a file and checks what happens to that file on disk. RegistryStore::update()
 * reads the current content, hands it to a callback and writes the result if the callback returns
 * true, holding a lock file beside it. Replacement is by a new file, so readers keep a whole old
 * version. The last test starts several writer processes on one file to show that reading and
 * writing form one locked step.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

#include "platform/com/RegistryStore.h"
#include "tests/support/TestFolder.h"

namespace {

// The store takes paths as bytes, so Qt's file name encoding is applied before the string is
// handed over.
std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Hidden entries are included so that a leftover temporary file with a leading dot would be seen;
// sorting by name lets the list be compared exactly.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(RegistryStore, AMissingFileIsAnEmptyRegistryAndTheFirstUpdateCreatesItsFolders) {
  TestFolder folder;
  const QString file = folder.file(QStringLiteral("deep/windows/classes.reg"));
  const Com::RegistryStore store(bytes(file));
  const std::optional<Com::RegistryFile> before = store.read();
  // A file that does not exist gives an empty registry, whereas no value at all is kept for a file
  // that exists but can't be read.
  ASSERT_TRUE(before.has_value());
  EXPECT_TRUE(before->keyPaths().empty());
  ASSERT_TRUE(store.update([](Com::RegistryFile& r) { return r.setValue("CLSID\\{A}", "", "x"); }));
  EXPECT_EQ(store.read()->value("CLSID\\{A}"), "x");
  // The write leaves no temporary file behind, only the file and its lock.
  EXPECT_EQ(entries(QFileInfo(file).absolutePath()),
            (QStringList{QStringLiteral("classes.reg"), QStringLiteral("classes.reg.lock")}));
}

TEST(RegistryStore, AnUpdateThatChangesNothingDoesNotWrite) {
  TestFolder folder;
  const QString file = folder.file(QStringLiteral("classes.reg"));
  const Com::RegistryStore store(bytes(file));
  // The result tells whether the update failed, not whether it wrote: declining to change anything
  // still counts as success.
  EXPECT_TRUE(store.update([](Com::RegistryFile&) { return false; }));
  EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(RegistryStore, ReplacesTheFileWholeSoAReaderOfTheOldOneSeesItIntact) {
  TestFolder folder;
  const QString file = folder.file(QStringLiteral("classes.reg"));
  const Com::RegistryStore store(bytes(file));
  ASSERT_TRUE(store.update([](Com::RegistryFile& r) { return r.setValue("Old", "", "content"); }));
  QFile reader(file);
  // The reader must be open before the second update, because it then stays attached to the old
  // file even after the name leads to a new one.
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
  struct stat before {};
  ASSERT_EQ(::stat(bytes(file).c_str(), &before), 0);
  ASSERT_TRUE(store.update([](Com::RegistryFile& r) {
    r.deleteTree("Old");
    return r.setValue("New", "", std::string(100000, 'n'));
  }));
  struct stat after {};
  ASSERT_EQ(::stat(bytes(file).c_str(), &after), 0);
  // A different inode shows that the file was replaced and not rewritten in place. The open reader
  // keeps the old inode in use, so its number can't have been given to the new file.
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(Com::RegistryFile::parse(reader.readAll().toStdString()).keyPaths(), std::vector<std::string>{"Old"});
  EXPECT_EQ(store.read()->keyPaths(), std::vector<std::string>{"New"});
}

TEST(RegistryStore, AFileThatCannotBeReadIsNeitherEmptyNorOverwritten) {
  TestFolder folder;
  const QString file = folder.file(QStringLiteral("classes.reg"));
  // A folder can't be read as a file by any user, root included, which file permissions would not
  // ensure.
  ASSERT_TRUE(QDir().mkpath(file));  // a folder where the file should be
  folder.write(QStringLiteral("classes.reg/keep"), "x");
  const Com::RegistryStore store(bytes(file));
  EXPECT_FALSE(store.read().has_value());
  bool called = false;
  EXPECT_FALSE(store.update([&](Com::RegistryFile& r) {
    called = true;
    return r.setValue("A", "", "x");
  }));
  // Running the callback on an empty registry would be the first step to replacing content that
  // merely could not be read.
  EXPECT_FALSE(called);
  EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("classes.reg/keep"))));
}

TEST(RegistryStore, WritersRunningAtOnceLoseNoUpdate) {
  TestFolder folder;
  const QString file = folder.file(QStringLiteral("classes.reg"));
  // Four writers with 60 updates each make 240 rounds of reading and writing. If two of them
  // started from the same content, the later write would drop the other's key.
  constexpr int kWriters = 4;
  constexpr int kEach = 60;
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int w = 0; w < kWriters; ++w) {
    auto p = std::make_unique<QProcess>();
    // All writers are started before any is waited for, so that their updates can overlap.
    p->start(QStringLiteral(REGISTRY_WRITER_PATH), {file, QStringLiteral("Writer%1").arg(w), QString::number(kEach)});
    writers.push_back(std::move(p));
  }
  for (auto& p : writers) {
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  }
  const std::optional<Com::RegistryFile> registry = Com::RegistryStore(bytes(file)).read();
  ASSERT_TRUE(registry.has_value());
  for (int w = 0; w < kWriters; ++w) {
    const std::string prefix = "Writer" + std::to_string(w);
    // The count shows that no key is missing or extra; the loop then checks that each of them
    // carries its own writer's value.
    EXPECT_EQ(registry->subkeys(prefix).size(), std::size_t(kEach)) << prefix;
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(registry->value(prefix + "\\" + std::to_string(i), "Writer"), prefix);
  }
}

}  // namespace
