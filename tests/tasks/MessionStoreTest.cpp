#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "client/state/DataProtect.h"
#include "client/tasks/MessionInfo.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/MessionStoreKept.h"
#include "client/tasks/UpQuerer.h"
#include "platform/Cp936.h"
#include "tests/tasks/TasksFixture.h"

namespace {

// Supplies tasks and hand-written stores. The tasks name paths under /data that are not created
// here, since storing a task does not need its file.
class TaskStoreTest : public TasksTest {
 protected:
  // The default tag is drawn anew at each call, so two tasks differ unless a test passes a tag.
  // The record exists in memory only until it is added.
  MessionInfo task(const QString& name, qint32 state = 0, const QString& tag = randomTag()) {
    MessionInfo t;
    t.setLocalFile(QStringLiteral("/data/") + name);
    t.setFETag(tag);
    t.setpTypeID(1);
    t.setmTypeID(101);
    t.setUpLoadState(state);
    return t;
  }
  // A store written by hand, as an older client or a person may have left it.
  void writeStore(const QByteArray& bytes) { folder->write(QStringLiteral("MessionData.xml"), bytes); }
  // The arguments go in without escaping or checking, which lets a test plant values that the
  // store itself would refuse to write.
  static QByteArray record(const QByteArray& tag, const QByteArray& state, const QByteArray& lock = {},
                           const QByteArray& fid = "0") {
    return "<Mession><FID>" + fid +
           "</FID><LocalFile>/data/x.bin</LocalFile><RemoteFileName>x.bin</RemoteFileName>"
           "<Content></Content><FileLockType>2</FileLockType><FETag>" +
           tag + "</FETag><FileLockValue>" + lock +
           "</FileLockValue><mTypeID>101</mTypeID><pTypeID>1</pTypeID><UpDateState>" + state +
           "</UpDateState></Mession>";
  }
  static QByteArray storeOf(const QByteArray& records) {
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root>" + records + "</root>\r\n";
  }
  // Copies are told by their name prefix, and the tests compare how many there are before and
  // after an operation.
  QStringList brokenCopies() const {
    return QDir(folder->path()).entryList({QStringLiteral("MessionData.xml.broken-*")}, QDir::Files);
  }
};

// 32 hexadecimal digits, the form a tag must have. Being fixed, it can be cut or extended to make
// tags that just miss that form.
const QString kTagA = QStringLiteral("0123456789abcdef0123456789abcdef");

TEST_F(TaskStoreTest, TheTemplateIsTheEmptyStore) {
  const QByteArray expected("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root></root>\r\n");
  EXPECT_EQ(MessionStore::templateBytes(), expected);
  // The declaration has 39 bytes, the root element 13 and the two line ends 2 each: 39 + 13 + 4 =
  // 56.
  EXPECT_EQ(expected.size(), 56);
  MessionStore store;
  ASSERT_TRUE(store.ensureExists());
  EXPECT_EQ(storeBytes(), expected);
  // An existing store is never overwritten.
  ASSERT_TRUE(task(QStringLiteral("a.bin")).AddMession());
  const QByteArray withTask = storeBytes();
  ASSERT_TRUE(store.ensureExists());
  EXPECT_EQ(storeBytes(), withTask);
}

TEST_F(TaskStoreTest, AddingATagTwiceKeepsOneRecord) {
  const MessionInfo first = task(QStringLiteral("first.bin"), 0, kTagA);
  ASSERT_TRUE(first.AddMession());
  MessionInfo second = task(QStringLiteral("second.bin"), 2, kTagA);
  // Adding a tag that is already stored counts as success but changes nothing: path and state stay
  // those of the first record.
  EXPECT_TRUE(second.AddMession());
  EXPECT_EQ(storeBytes().count("<Mession>"), 1);
  const auto stored = UpQuerer::getMession(kTagA);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->LocalFile(), QStringLiteral("/data/first.bin"));
  EXPECT_EQ(stored->UpLoadState(), 0);
}

TEST_F(TaskStoreTest, GetNextSkipsExcludedTasks) {
  const MessionInfo excluded = task(QStringLiteral("excluded.bin"), 3);
  const MessionInfo failed = task(QStringLiteral("failed.bin"), 2);
  const MessionInfo fresh = task(QStringLiteral("new.bin"), 0);
  for (const MessionInfo* t : {&excluded, &failed, &fresh}) ASSERT_TRUE(t->AddMession());
  // State 3 is passed over although it stands first. State 2 is still offered, so a failed task
  // gets another try, and it is returned with its state unchanged.
  auto next = UpQuerer::getNext();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->FETag(), failed.FETag());
  EXPECT_EQ(next->UpLoadState(), 2);

  ASSERT_TRUE(failed.Delete());
  next = UpQuerer::getNext();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->FETag(), fresh.FETag());
  ASSERT_TRUE(fresh.Delete());
  EXPECT_FALSE(UpQuerer::getNext());  // only the excluded one is left
  // An excluded task is skipped by getNext but stays in the store and can be fetched by its tag.
  EXPECT_TRUE(UpQuerer::getMession(excluded.FETag()));
}

TEST_F(TaskStoreTest, EveryFieldSurvivesTheRoundTrip) {
  MessionInfo t;
  // The largest number a qint32 can hold; one digit more is refused on reading, as a later test
  // shows.
  t.setFID(2147483647);
  t.setLocalFile(QStringLiteral("/home/用户/朱镕基 & <co> \"q\" 'a'.mp3"));
  // This has to come after setLocalFile, which would overwrite the remote name with the last part
  // of the path.
  t.setRemoteFileName(QStringLiteral("其他 镕.mp3"));
  t.setContent(QStringLiteral("第一行\r\n第二行\n\ttab ]]> &amp; é 😀 體"));
  t.setFLockType(2);
  t.setFLockValue(QStringLiteral("密码 pw&<>镕"));
  // Mixed case shows that a tag is kept as given, with no change of its letters.
  t.setFETag(QStringLiteral("ABCDEF0123456789abcdef0123456789"));
  t.setmTypeID(32767);
  // A negative type number is stored as it is, unlike a negative file number, which is refused.
  t.setpTypeID(-2);
  t.setUpLoadState(2);
  ASSERT_TRUE(t.AddMession());

  const auto expectSame = [&t](const std::optional<MessionInfo>& r) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->FID(), t.FID());
    EXPECT_EQ(r->LocalFile(), t.LocalFile());
    EXPECT_EQ(r->RemoteFileName(), t.RemoteFileName());
    EXPECT_EQ(r->Content(), t.Content());
    EXPECT_EQ(r->FLockType(), t.FLockType());
    EXPECT_EQ(r->FLockValue(), t.FLockValue());
    EXPECT_EQ(r->FETag(), t.FETag());
    EXPECT_EQ(r->mTypeID(), t.mTypeID());
    EXPECT_EQ(r->pTypeID(), t.pTypeID());
    EXPECT_EQ(r->UpLoadState(), t.UpLoadState());
  };
  // With one task in the store both readers must find the same record, so each is checked against
  // all ten fields.
  expectSame(UpQuerer::getNext());
  expectSame(UpQuerer::getMession(t.FETag()));

  // GB2312 on disk; what it cannot hold as numeric references; the password only protected.
  const QByteArray bytes = storeBytes();
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root><Mession><FID>2147483647</FID>"));
  EXPECT_TRUE(bytes.endsWith("</root>\r\n"));
  EXPECT_TRUE(bytes.contains(Cp936::encode(u"第一行")));
  EXPECT_TRUE(bytes.contains("&#38229;"));   // 镕, outside GB2312
  EXPECT_TRUE(bytes.contains("&#39636;"));   // 體
  EXPECT_TRUE(bytes.contains("&#128512;"));  // 😀
  EXPECT_FALSE(bytes.contains(Cp936::encode(u"密码")));
  // Had the password been stored as text, its "&" would appear as "&amp;"; together with the line
  // above, this covers both its Chinese and its ASCII part.
  EXPECT_FALSE(bytes.contains("pw&amp;"));
  EXPECT_TRUE(bytes.contains("<FileLockValue>dp1:"));
  const char* order[] = {"<FID>",   "<LocalFile>",     "<RemoteFileName>", "<Content>", "<FileLockType>",
                         "<FETag>", "<FileLockValue>", "<mTypeID>",        "<pTypeID>", "<UpDateState>"};
  qsizetype at = 0;
  for (const char* element : order) {
    const qsizetype next = bytes.indexOf(element, at);
    // Each search starts at the previous match, so an element out of order is not found. indexOf
    // then gives -1, which fails the check even at the start, where at - 1 is also -1.
    EXPECT_GT(next, at - 1) << element;
    at = next;
  }
}

TEST_F(TaskStoreTest, SaveWritesEveryFieldOfTheStoredRecord) {
  MessionInfo t = task(QStringLiteral("a.bin"), 0, kTagA);
  ASSERT_TRUE(t.AddMession());
  // A second record shows that saving replaces the matching record: the list still has two lines
  // afterwards.
  const MessionInfo other = task(QStringLiteral("b.bin"));
  ASSERT_TRUE(other.AddMession());
  t.setUpLoadState(2);
  t.setFID(42);
  t.setContent(QStringLiteral("新的介绍"));
  t.setFLockType(2);
  t.setFLockValue(QStringLiteral("lockpw"));
  ASSERT_TRUE(t.SaveMession());
  const auto r = UpQuerer::getMession(kTagA);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->UpLoadState(), 2);
  EXPECT_EQ(r->FID(), 42);
  EXPECT_EQ(r->Content(), QStringLiteral("新的介绍"));
  EXPECT_EQ(r->FLockValue(), QStringLiteral("lockpw"));
  EXPECT_EQ(UpQuerer::RefreshMession().size(), 2);
}

TEST_F(TaskStoreTest, TheListHasOneLinePerTaskInOrder) {
  const MessionInfo a = task(QStringLiteral("第一.mp3"), 0);
  const MessionInfo b = task(QStringLiteral("second.rar"), 2);
  const MessionInfo c = task(QStringLiteral("third"), 3);
  for (const MessionInfo* t : {&a, &b, &c}) ASSERT_TRUE(t->AddMession());
  const QStringList expected = {
      QStringLiteral("0(0)\t第一.mp3\t\t>") + a.FETag(),
      QStringLiteral("1(2)\tsecond.rar\t\t>") + b.FETag(),
      QStringLiteral("2(3)\tthird\t\t>") + c.FETag(),
  };
  // A line is position, state in parentheses, tab, remote name, two tabs, ">" and the tag. The
  // position counts from 0 in store order.
  EXPECT_EQ(UpQuerer::RefreshMession(), expected);
  EXPECT_EQ(MessionStore::tagOfListLine(expected[1]), b.FETag());
  // A file name may contain ">" itself, so the tag cannot be taken from the first one in the line.
  EXPECT_EQ(MessionStore::tagOfListLine(QStringLiteral("0(0)\ta>b.txt\t\t>") + a.FETag()), a.FETag());
  ASSERT_TRUE(b.Delete());
  // Positions are counted afresh for each list: after the second task is removed, the third moves
  // from 2 to 1. A task is therefore identified by its tag and not by its position.
  EXPECT_EQ(UpQuerer::RefreshMession(), (QStringList{expected[0], QStringLiteral("1(3)\tthird\t\t>") + c.FETag()}));
}

TEST_F(TaskStoreTest, UnknownOrMalformedTagsLeaveTheFileByteForByte) {
  // A hand-formatted store: our saving would change its layout, so any write would show.
  const QByteArray original = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root>\r\n  <!-- kept -->\r\n  " +
                              record(kTagA.toLatin1(), "0") + "\r\n</root>\r\n";
  writeStore(original);
  // The quotes would change the meaning of a query if the tag were pasted into it as text.
  const QString injected = QStringLiteral("x' or '1'='1");
  // In turn: well formed but unknown, quoted text, empty, 31 digits, 33 digits, and 32 characters
  // ending in "g", which is no hexadecimal digit.
  for (const QString& tag : {randomTag(), injected, QString(), kTagA.left(31), kTagA + QLatin1Char('0'),
                             QStringLiteral("0123456789abcdef0123456789abcdeg")}) {
    SCOPED_TRACE(tag.toStdString());
    EXPECT_FALSE(MessionStore().Delete(tag));
    EXPECT_EQ(storeBytes(), original);
    EXPECT_FALSE(UpQuerer::getMession(tag));
    MessionInfo t = task(QStringLiteral("x.bin"), 2, tag);
    // Saving does not fall back to adding: a tag without a record is an error.
    EXPECT_FALSE(t.SaveMession());
    EXPECT_EQ(storeBytes(), original);
  }
  EXPECT_TRUE(logText().contains(QStringLiteral("{MessionInfo.SaveMession()}对象变量或 With 块变量未设置 错误 91")));
  // A malformed tag is never stored either.
  EXPECT_FALSE(task(QStringLiteral("y.bin"), 0, injected).AddMession());
  EXPECT_EQ(storeBytes(), original);
  EXPECT_TRUE(logText().contains(QStringLiteral("{MessionInfo.AddMession()}无效的过程调用或参数 错误 5")));
  // The one real tag still works.
  EXPECT_TRUE(UpQuerer::getMession(kTagA));
  EXPECT_TRUE(MessionStore().Delete(kTagA));
  EXPECT_EQ(storeBytes().count("<Mession>"), 0);
}

TEST_F(TaskStoreTest, PlainLockValuesOfOlderStoresStillRead) {
  const QString tag = randomTag();
  writeStore(storeOf(record(tag.toLatin1(), "0", "plain secret")));
  // A value without the "dp1:" prefix is taken as the plain password, so stores from before the
  // protection keep working.
  auto r = UpQuerer::getMession(tag);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->FLockValue(), QStringLiteral("plain secret"));
  // Saving the record protects it from then on.
  ASSERT_TRUE(r->SaveMession());
  EXPECT_FALSE(storeBytes().contains("plain secret"));
  r = UpQuerer::getMession(tag);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->FLockValue(), QStringLiteral("plain secret"));
}

TEST_F(TaskStoreTest, BytesOfTheWholeCodePageRead) {
  // An older client wrote characters beyond GB2312 byte-wise in code page 936.
  const QString tag = randomTag();
  const QByteArray name = Cp936::encode(u"朱镕基.mp3");
  QByteArray bytes = storeOf(record(tag.toLatin1(), "0"));
  // The name goes in as raw code page 936 bytes, although the declaration says GB2312, which lacks
  // 镕. The reader has to decode by the wider code page, or such a store would count as broken.
  bytes.replace("<RemoteFileName>x.bin", "<RemoteFileName>" + name);
  writeStore(bytes);
  const auto r = UpQuerer::getMession(tag);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->RemoteFileName(), QStringLiteral("朱镕基.mp3"));
}

TEST_F(TaskStoreTest, UnreadableValuesEndTheReadersWithALogEntry) {
  struct Case {
    const char* what;
    QByteArray state;
    QByteArray lock;
    QByteArray fid;
    QString logged;
  };
  // "99999999999" lies above 2147483647, and a negative file number is reported as the same
  // overflow. The last value carries the protection prefix but cannot be unprotected here, so it
  // is not handed on as if it were a plain password.
  const QList<Case> cases = {
      {"state not a number", "abc", {}, "0", QStringLiteral("类型不匹配 错误 13")},
      {"id out of range", "0", {}, "99999999999", QStringLiteral("溢出 错误 6")},
      {"negative id", "0", {}, "-5", QStringLiteral("溢出 错误 6")},
      {"protected value of another key", "0", "dp1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "0",
       QStringLiteral("无法读取加锁密码")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tag for each case ties the getMession entry in the log to that case, since the entry
    // quotes the tag.
    const QString tag = randomTag();
    writeStore(storeOf(record(tag.toLatin1(), c.state, c.lock, c.fid)));
    // A bad value ends the reader with no task instead of giving a record with a default in its
    // place.
    EXPECT_FALSE(UpQuerer::getNext());
    EXPECT_FALSE(UpQuerer::getMession(tag));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("{UpQuerer.getNext()}") + c.logged)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("{UpQuerer.getMession(\"") + tag + QStringLiteral("\")}") + c.logged));
  }
  // A record without its elements: the list shows the others.
  const QString good = randomTag();
  writeStore(
      storeOf("<Mession><FETag>" + randomTag().toLatin1() + "</FETag></Mession>" + record(good.toLatin1(), "2")));
  // The damaged record takes no position: the good one after it is listed as 0.
  EXPECT_EQ(UpQuerer::RefreshMession(), QStringList{QStringLiteral("0(2)\tx.bin\t\t>") + good});
  EXPECT_TRUE(logText().contains(QStringLiteral("{UpQuerer.RefreshMession()}:对象变量或 With 块变量未设置 错误 91")));
}

TEST_F(TaskStoreTest, ANegativeFileNumberIsNeverStored) {
  MessionInfo t;
  t.setFETag(randomTag());
  t.setLocalFile(QStringLiteral("/x/a.bin"));
  // The same record with file number 0 is accepted, so the refusals below come from the negative
  // number.
  ASSERT_TRUE(t.AddMession());
  const QByteArray before = storeBytes();
  t.setFID(-5);
  EXPECT_FALSE(t.SaveMession());
  MessionInfo other = t;
  // Under a tag of its own the copy cannot be taken for a repeated add, which would count as
  // success.
  other.setFETag(randomTag());
  EXPECT_FALSE(other.AddMession());
  EXPECT_EQ(storeBytes(), before);
  EXPECT_TRUE(logText().contains(QStringLiteral("{MessionInfo.AddMession()}无效的过程调用或参数 错误 5")))
      << logText().toStdString();
}

TEST_F(TaskStoreTest, ABrokenStoreIsMovedAsideAndAFreshOneStarted) {
  // The text stops inside a closing tag, as a half-written file would.
  const QByteArray broken = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root><Mession><FID>1</FI";
  // The second round breaks the store again at once, so a copy named like the first one would
  // overwrite it.
  for (int round = 0; round < 2; ++round) {
    writeStore(broken);
    const QStringList before = brokenCopies();
    EXPECT_FALSE(UpQuerer::getNext());
    // The reader finds no task, but it leaves a usable empty store behind.
    EXPECT_EQ(storeBytes(), MessionStore::templateBytes());
    const QStringList after = brokenCopies();
    ASSERT_EQ(after.size(), before.size() + 1);  // every broken store is kept
    for (const QString& name : after) EXPECT_EQ(folder->read(name), broken);
  }
  ASSERT_EQ(ui->notices.size(), 2);
  // The copies are listed by name, which need not be the order in which they were made, so either
  // name will do.
  EXPECT_TRUE(ui->notices[0].contains(brokenCopies().first()) || ui->notices[0].contains(brokenCopies().last()));
  EXPECT_TRUE(logText().contains(QStringLiteral("{MessionStore.load()}")));

  // Every operation recovers the same way; an add then lands in the fresh store.
  writeStore(QByteArray("\x00\x01garbage", 9));
  const MessionInfo t = task(QStringLiteral("after.bin"));
  // One call both recovers and stores: the garbage is moved aside, then the task goes into the new
  // store and the add succeeds.
  ASSERT_TRUE(t.AddMession());
  EXPECT_TRUE(UpQuerer::getMession(t.FETag()));
  EXPECT_EQ(brokenCopies().size(), 3);
  // A prolog and a comment without a root element are no XML document, so this store is moved
  // aside as well.
  writeStore("<?xml version=\"1.0\"?>\n<!-- no element -->\n");
  EXPECT_EQ(UpQuerer::RefreshMession(), QStringList());
  EXPECT_EQ(brokenCopies().size(), 4);
}

TEST_F(TaskStoreTest, AMissingStoreIsStartedFromTheTemplate) {
  ASSERT_FALSE(QFileInfo::exists(storePath()));
  EXPECT_FALSE(UpQuerer::getNext());
  // Even a reader creates the missing file.
  EXPECT_EQ(storeBytes(), MessionStore::templateBytes());
  QFile::remove(storePath());
  const MessionInfo t = task(QStringLiteral("a.bin"));
  EXPECT_TRUE(t.AddMession());
  EXPECT_TRUE(UpQuerer::getNext());
  // A missing store is a normal start, not damage, so the user is told nothing.
  EXPECT_TRUE(ui->notices.isEmpty());
}

TEST_F(TaskStoreTest, TextThatXmlCannotHoldIsRefusedAndTheStoreStaysReadable) {
  const MessionInfo kept = task(QStringLiteral("kept.bin"));
  ASSERT_TRUE(kept.AddMession());
  const QByteArray before = storeBytes();
  // XML 1.0 has no way to write U+0001, not even as a numeric reference. If it reached the file,
  // the next load would find a broken store and move all tasks aside.
  MessionInfo bad = task(QStringLiteral("bad\x01name.bin"));
  EXPECT_FALSE(bad.AddMession());
  bad = task(QStringLiteral("ok.bin"));
  bad.setContent(QString(QChar(0xD800)));  // a lone surrogate
  EXPECT_FALSE(bad.AddMession());
  EXPECT_EQ(storeBytes(), before);
  // The record is read back from the store, so the bad text set next is the reason the save fails.
  MessionInfo changed = *UpQuerer::getMession(kept.FETag());
  changed.setContent(QStringLiteral("a\x02"));
  EXPECT_FALSE(changed.SaveMession());
  EXPECT_EQ(storeBytes(), before);
  // The kept task can still be read, and no notice means that the store was not moved aside in
  // between.
  EXPECT_TRUE(UpQuerer::getNext());
  EXPECT_TRUE(ui->notices.isEmpty());
}

TEST_F(TaskStoreTest, SavingLeavesNoTemporaryFilesBehind) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(task(QStringLiteral("f%1.bin").arg(i)).AddMession());
  // Hidden files are listed too, so a temporary file with a leading dot would not be missed.
  const QStringList entries = QDir(folder->path()).entryList(QDir::Files | QDir::Hidden);
  // The store and its lock file (an empty file the system locks), nothing else.
  EXPECT_EQ(entries, (QStringList{QStringLiteral("MessionData.xml"), QStringLiteral("MessionData.xml.lock")}));
}

}  // namespace

namespace {

// Changes the store from a separate process, which shares no memory with the test, so this process
// can learn of an edit through the file alone.
class TaskStoreSharingTest : public TaskStoreTest {
 protected:
  // Another process edits the store: python3 replaces old with new, in place (same file) or by
  // writing a new file and renaming it over the store.
  void editElsewhere(const QByteArray& oldText, const QByteArray& newText, bool inPlace) const {
    // The script stops with an error if the old text is not there, so an edit that would change
    // nothing fails the test at the exit code check. Truncating and rewriting keeps the same file,
    // while the rename puts a different file under the store's name.
    const QString script = QStringLiteral(
        "import os, sys\n"
        "path, old, new, in_place = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode(), sys.argv[4] == '1'\n"
        "data = open(path, 'rb').read()\n"
        "assert old in data\n"
        "data = data.replace(old, new)\n"
        "if in_place:\n"
        "    f = open(path, 'r+b'); f.truncate(0); f.write(data); f.close()\n"
        "else:\n"
        "    open(path + '.other', 'wb').write(data); os.rename(path + '.other', path)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, storePath(), QString::fromLatin1(oldText), QString::fromLatin1(newText),
                  inPlace ? QStringLiteral("1") : QStringLiteral("0")});
    ASSERT_TRUE(python.waitForFinished(10000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  }
};

TEST_F(TaskStoreSharingTest, AChangeByAnotherProcessIsSeenByTheNextOperation) {
  struct Case {
    const char* name;
    bool inPlace;
  };
  // Same size both times: only the file's identity or, for an edit within the same clock tick,
  // its bytes can tell.
  for (const Case& c : {Case{"renamed over", false}, Case{"rewritten in place", true}}) {
    SCOPED_TRACE(c.name);
    // Each case starts without a store, so the task added next is the only one in it.
    QFile::remove(storePath());
    const MessionInfo a = task(QStringLiteral("a.bin"), 0);
    ASSERT_TRUE(a.AddMession());
    auto next = UpQuerer::getNext();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->FETag(), a.FETag());

    // Replacing one digit with another keeps the file's length, so its size gives no hint of the
    // change.
    editElsewhere("<UpDateState>0</UpDateState>", "<UpDateState>3</UpDateState>", c.inPlace);
    // The only task is now excluded. An answer from a list kept in memory would still return it.
    EXPECT_FALSE(UpQuerer::getNext());

    // A save made here after the other process's change keeps that change's file as its base.
    const MessionInfo b = task(QStringLiteral("b.bin"), 0);
    ASSERT_TRUE(b.AddMession());
    const QByteArray bytes = storeBytes();
    // Had the add written out an older list, the state would be back at 0 and the other process's
    // change lost.
    EXPECT_TRUE(bytes.contains("<UpDateState>3</UpDateState>"));
    next = UpQuerer::getNext();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->FETag(), b.FETag());
  }
}

TEST_F(TaskStoreSharingTest, ARecordLackingElementsIsNotSavedOutOfOrder) {
  // Written by hand without "Content": a save must not append it after "UpDateState".
  QByteArray damaged = record(kTagA.toLatin1(), "0");
  damaged.replace("<Content></Content>", "");
  const QByteArray before = storeOf(damaged);
  writeStore(before);
  MessionInfo t = task(QStringLiteral("x.bin"), 2, kTagA);
  t.setContent(QStringLiteral("说明"));
  // The nine elements that are present are not updated either: the save is refused as a whole.
  EXPECT_FALSE(t.SaveMession());
  EXPECT_EQ(storeBytes(), before);
  EXPECT_TRUE(logText().contains(QStringLiteral("{MessionInfo.SaveMession()}对象变量或 With 块变量未设置 错误 91")));

  // A whole record is saved in place, its ten elements in their order.
  writeStore(storeOf(record(kTagA.toLatin1(), "0")));
  // The same task is saved without trouble once the stored record is complete, so the earlier
  // refusal was due to the stored record and not to the task.
  ASSERT_TRUE(t.SaveMession());
  const QByteArray saved = storeBytes();
  // (An empty element is written as "<Name/>".)
  const char* order[] = {"<FID",   "<LocalFile",     "<RemoteFileName", "<Content", "<FileLockType",
                         "<FETag", "<FileLockValue", "<mTypeID",        "<pTypeID", "<UpDateState"};
  qsizetype at = 0;
  for (const char* element : order) {
    // The names are searched without their closing bracket, so both "<Content>" and the empty form
    // "<Content/>" match.
    const qsizetype found = saved.indexOf(element, at);
    ASSERT_GT(found, at - 1) << element;
    at = found;
  }
  EXPECT_TRUE(saved.contains("<UpDateState>2</UpDateState>"));
}

// The upload run's removals written soon: this process's list loses the task at once, the file
// keeps it until the write, and what another process changed meanwhile survives that write.
TEST_F(TaskStoreSharingTest, RemovalsWrittenSoonKeepWhatAnotherProcessChangedMeanwhile) {
  const MessionInfo a = task(QStringLiteral("a.bin"));
  const MessionInfo b = task(QStringLiteral("b.bin"));
  const MessionInfo c = task(QStringLiteral("c.bin"));
  for (const MessionInfo& t : {a, b, c}) ASSERT_TRUE(t.AddMession());
  const MessionStore store;
  QStringList written;
  // Success here means that the removal was accepted. The callback tells when it has reached the
  // file, which a caller must wait for if it depends on the change on disk.
  ASSERT_TRUE(store.Delete(a.FETag(), MessionStore::Write::Soon, [&] { written << a.FETag(); }));
  auto next = UpQuerer::getNext();
  ASSERT_TRUE(next);
  // The reader already leaves out a, while the check below still finds it in the file.
  EXPECT_EQ(next->FETag(), b.FETag());
  EXPECT_TRUE(storeBytes().contains(a.FETag().toLatin1()));
  EXPECT_TRUE(written.isEmpty());

  // Another process marks c as done while a's removal waits.
  const QByteArray cRecord =
      c.FETag().toLatin1() + "</FETag><FileLockValue/><mTypeID>101</mTypeID><pTypeID>1</pTypeID><UpDateState>0";
  // The replaced text begins with c's tag, so the state of c alone changes although the script
  // replaces each match.
  editElsewhere(cRecord, QByteArray(cRecord).replace("<UpDateState>0", "<UpDateState>3"), false);
  // This removal meets a file that has changed since the first one, so the waiting removal of a
  // has to be applied to the new contents as well.
  ASSERT_TRUE(store.Delete(b.FETag(), MessionStore::Write::Soon, [&] { written << b.FETag(); }));
  // Nothing is left to do: a and b are removed in memory, and c now has state 3, which is passed
  // over. c is the one line in the list.
  EXPECT_FALSE(UpQuerer::getNext());
  EXPECT_EQ(UpQuerer::RefreshMession().size(), 1);

  ASSERT_TRUE(store.flush());
  // Both callbacks ran within the flush, in the order in which the removals were asked for.
  EXPECT_EQ(written, (QStringList{a.FETag(), b.FETag()}));
  const QByteArray bytes = storeBytes();
  EXPECT_EQ(bytes.count("<Mession>"), 1);
  EXPECT_FALSE(bytes.contains(a.FETag().toLatin1()));
  EXPECT_FALSE(bytes.contains(b.FETag().toLatin1()));
  // c keeps the state set by the other process: the write removed records from the current file
  // and did not put back an older list.
  EXPECT_TRUE(bytes.contains(QByteArray(cRecord).replace("<UpDateState>0", "<UpDateState>3")));
  // A removal written at once takes the waiting ones with it.
  const MessionInfo d = task(QStringLiteral("d.bin"));
  ASSERT_TRUE(d.AddMession());
  ASSERT_TRUE(store.Delete(d.FETag(), MessionStore::Write::Soon));
  // Without a second argument the removal is written before the call returns. The waiting one for
  // d goes into the same write, so no record is left without a flush.
  ASSERT_TRUE(store.Delete(c.FETag()));
  EXPECT_EQ(storeBytes().count("<Mession>"), 0);
}

// Nothing else needs to come along: the event loop writes a waiting removal by itself.
TEST_F(TaskStoreTest, AWaitingRemovalReachesTheFileWhileTheEventLoopRuns) {
  const MessionInfo a = task(QStringLiteral("a.bin"));
  ASSERT_TRUE(a.AddMession());
  bool written = false;
  ASSERT_TRUE(MessionStore().Delete(a.FETag(), MessionStore::Write::Soon, [&] { written = true; }));
  // No flush and no other store call follows, so the callback has to come from the event loop. The
  // bound ends the wait after 30 seconds if it does not.
  const QDeadlineTimer bound(30000);
  while (!written && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  EXPECT_TRUE(written);
  EXPECT_EQ(storeBytes().count("<Mession>"), 0);
}

// What the store writes is what libxml2 writes for the whole document (with the template's line
// ends): the file read back and dumped again gives the same bytes, after every kind of change,
// for a store written by hand with text between the records, a comment, references and
// characters GB2312 cannot hold.
QByteArray dumpedAgain(const QByteArray& file) {
  // The encoding given here overrides the declared GB2312, so bytes that only code page 936 knows
  // are read too.
  xmlDoc* doc = xmlReadMemory(file.constData(), int(file.size()), nullptr, "CP936", XML_PARSE_NONET);
  // This text equals no store, so a file that does not parse fails the comparison.
  if (!doc) return "unreadable";
  xmlChar* memory = nullptr;
  int size = 0;
  // Characters that GB2312 lacks come out as numeric references. The buffer is allocated by
  // libxml2 and has to be released with xmlFree, after its bytes have been copied.
  xmlDocDumpMemoryEnc(doc, &memory, &size, "GB2312");
  QByteArray text(reinterpret_cast<const char*>(memory), size);
  xmlFree(memory);
  xmlFreeDoc(doc);
  // libxml2 ends the declaration and the document with a bare line feed, while the store uses a
  // carriage return and line feed in those two places. Line feeds elsewhere stay as they are.
  text.replace(text.indexOf("?>\n"), 3, "?>\r\n");
  if (text.endsWith('\n')) text.insert(text.size() - 1, '\r');
  return text;
}

TEST_F(TaskStoreTest, EveryWriteIsWhatTheWholeDocumentDumpWrites) {
  const QByteArray tagB = randomTag().toLatin1(), tagC = randomTag().toLatin1();
  QByteArray withComment = record(tagB, "0");
  withComment.replace("<Content></Content>",
                      Cp936::encode(u"<Content>说明 &amp; &lt;b&gt; &#13;行 &#128512; &#8364;<!-- 备注 --></Content>"));
  // Line ends and spaces between the records must survive each write, although no record owns
  // them.
  writeStore(storeOf("\r\n  " + record(kTagA.toLatin1(), "0") + "\r\n  " + withComment + "\r\n  " + record(tagC, "3") +
                     "\r\n"));
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    const QByteArray bytes = storeBytes();
    // A difference means that the store's output has departed from libxml2's, in escaping, empty
    // elements or line ends.
    EXPECT_EQ(dumpedAgain(bytes), bytes);
  };
  MessionInfo b = *UpQuerer::getMession(QString::fromLatin1(tagB));
  // Replaces content that held references and a comment with text that needs escaping, characters
  // beyond GB2312 and a line break.
  b.setContent(QStringLiteral("新的 <介绍> & \"引号\" 😀 € \r\n第二行"));
  ASSERT_TRUE(b.SaveMession());
  check("saved");
  EXPECT_TRUE(storeBytes().contains(Cp936::encode(u"第二行")));
  ASSERT_TRUE(MessionStore().Delete(kTagA));
  check("first removed");
  MessionInfo added = task(QStringLiteral("新 文件 &.bin"));
  added.setContent(QStringLiteral("ñ ü ß ¥ 한국어 日本語"));
  ASSERT_TRUE(added.AddMession());
  check("added");
  // The last record is saved after b has been rewritten, the first removed and one added, so its
  // neighbours come from earlier writes.
  MessionInfo c = *UpQuerer::getMession(QString::fromLatin1(tagC));
  c.setUpLoadState(0);
  ASSERT_TRUE(c.SaveMession());
  check("saved again, the others as kept");
  const QByteArray again = storeBytes();
  // The state went from 3 to 0, and the empty lock value, written by hand as a pair of tags, now
  // has the short form that libxml2 uses.
  EXPECT_TRUE(
      again.mid(again.indexOf(tagC))
          .startsWith(tagC + "</FETag><FileLockValue/><mTypeID>101</mTypeID><pTypeID>1</pTypeID><UpDateState>0<"));
  for (const QString& tag : {QString::fromLatin1(tagB), QString::fromLatin1(tagC), added.FETag()})
    ASSERT_TRUE(MessionStore().Delete(tag));
  check("emptied");
  // No record remains, and the check before it shows that what is left around them still matches a
  // full dump.
  EXPECT_FALSE(storeBytes().contains("<Mession>"));
}

// The tags "/root/Mession[UpDateState!=3]" selects from the file, in document order: what the
// store's next task is chosen from.
QStringList selectedFromTheFile(const QString& path) {
  QStringList tags;
  xmlDoc* doc = xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET);
  if (!doc) return {QStringLiteral("(unreadable)")};
  xmlXPathContext* ctx = xmlXPathNewContext(doc);
  xmlXPathObject* found =
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>("/root/Mession[UpDateState!=3]/FETag"), ctx);
  for (int i = 0; found && found->nodesetval && i < found->nodesetval->nodeNr; ++i) {
    xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
    tags << QString::fromUtf8(reinterpret_cast<const char*>(text));
    xmlFree(text);
  }
  xmlXPathFreeObject(found);
  xmlXPathFreeContext(ctx);
  xmlFreeDoc(doc);
  return tags;
}

// Every task the store offers as next, in turn (an unreadable one is passed over by its tag).
QStringList offeredByTheStore() {
  QStringList tags;
  QSet<QString> passedOver;
  for (;;) {
    std::optional<QString> unreadable;
    const auto next = MessionStore().getNext(passedOver, nullptr, &unreadable);
    if (!next && !unreadable) return tags;
    const QString tag = next ? next->FETag() : *unreadable;
    tags << tag;
    passedOver << tag;
  }
}

TEST_F(TaskStoreTest, TheNextTaskIsWhatTheSelectionPicksAfterEveryChange) {
  // States that plain digits decide and states only the expression decides ("3.0" is 3, "abc"
  // is not a number, so not 3), and a record with two states.
  const QList<std::pair<QByteArray, QByteArray>> states = {{"A", "3"},   {"B", "0"},   {"C", " 3\r\n"}, {"D", "003"},
                                                           {"E", "3.0"}, {"F", "abc"}, {"G", "3"},      {"H", "3"}};
  QByteArray records;
  QMap<QByteArray, QString> tagOf;
  for (const auto& [name, state] : states) {
    tagOf[name] = randomTag();
    records += record(tagOf[name].toLatin1(), state);
  }
  records.replace(tagOf["G"].toLatin1() + "</FETag>", tagOf["G"].toLatin1() + "</FETag><UpDateState>1</UpDateState>");
  writeStore(storeOf(records));
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(offeredByTheStore(), selectedFromTheFile(storePath()));
  };
  check("as read");
  const auto setState = [&](const QByteArray& name, qint32 state) {
    MessionInfo t = *UpQuerer::getMession(tagOf[name]);
    t.setUpLoadState(state);
    ASSERT_TRUE(t.SaveMession());
  };
  setState("H", 0);
  check("a finished task made runnable");
  setState("B", 3);
  check("a runnable task finished");
  setState("D", 1);
  check("a state only the expression read before");
  const MessionInfo added = task(QStringLiteral("added.bin"), 0), addedDone = task(QStringLiteral("done.bin"), 3);
  ASSERT_TRUE(added.AddMession());
  ASSERT_TRUE(addedDone.AddMession());
  check("added");
  ASSERT_TRUE(MessionStore().Delete(tagOf["H"]));
  ASSERT_TRUE(MessionStore().Delete(tagOf["A"]));
  check("removed");
  MessionInfo done = *UpQuerer::getMession(addedDone.FETag());
  done.setUpLoadState(2);
  ASSERT_TRUE(done.SaveMession());
  check("an added task made runnable");
}

// A store written moments ago is compared with the bytes written (its times cannot tell a change
// in place yet): every byte counts, wherever the pieces and the reads of the file end.
TEST(TaskStoreKeptBytes, TheFileMustHoldExactlyThePiecesWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("store.xml"));
  QList<QByteArray> pieces;
  QByteArray whole;
  quint32 seed = 7;
  for (const int size : {0, 1, 70000, 13, 65536, 100000, 0, 7}) {
    QByteArray piece(size, Qt::Uninitialized);
    for (char& ch : piece) ch = char((seed = seed * 1103515245u + 12345u) >> 16);
    pieces << piece;
    whole += piece;
  }
  const auto holds = [&](const QByteArray& bytes, const QList<QByteArray>& kept) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return false;
    file.close();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    return TaskStore::fileHolds(file, kept);
  };
  EXPECT_TRUE(holds(whole, pieces));
  EXPECT_TRUE(holds({}, {}));
  EXPECT_FALSE(holds("x", {}));
  EXPECT_FALSE(holds({}, pieces));
  EXPECT_FALSE(holds(whole.chopped(1), pieces));
  EXPECT_FALSE(holds(whole + 'x', pieces));
  for (const qsizetype at : {qsizetype(0), qsizetype(1), qsizetype(65535), qsizetype(65536), qsizetype(70000),
                             qsizetype(70013), qsizetype(131072), whole.size() - 1}) {
    QByteArray changed = whole;
    changed[at] = char(changed[at] ^ 0x20);
    EXPECT_FALSE(holds(changed, pieces)) << at;
  }
}

}  // namespace
