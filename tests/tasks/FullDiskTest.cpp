/*
 * Runs veltroctl and the task runner with their program folder on a small disk that can be filled,
 * and checks what survives when writes fail. Each test first puts known state on the disk, fills
 * it, and compares the files or the service's registrations; releasing the space must then let the
 * next operation go on from the kept state. The command-line tests start a process per command, so
 * state passes between commands through files, while the runner test fills the disk from a
 * callback in the middle of a run. Registrations are counted per tag, so a lost task and a doubled
 * one both show.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QUuid>

#include "client/digest/FileTag.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/TaskRecord.h"
#include "platform/Paths.h"
#include "tests/support/FullDisk.h"
#include "tests/tasks/RunnerFixture.h"
#include "tests/cli/VeltroctlFixture.h"

namespace {

// Contents no other test shares: the dev service knows tags across accounts.
quint32 unique() { return QRandomGenerator::global()->generate(); }

// How often each tag was registered.
QMap<QString, int> registrationsPerTag(const QJsonArray& files) {
  QMap<QString, int> count;
  // A tag met for the first time enters the map as 0 and is then raised to 1, so an unregistered
  // tag has no key. The tests therefore compare the key set as well as the counts.
  for (const auto& f : files) ++count[f.toObject()[QStringLiteral("FileETag")].toString()];
  return count;
}

// veltroctl with its program folder on a small file system of its own.
class FullDiskCliTest : public VeltroctlServiceTest {
 protected:
  void SetUp() override {
    VeltroctlServiceTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the disk would be set up on a half-built fixture.
    if (HasFatalFailure()) return;
    disk = std::make_unique<FullDisk>(folder->file(QStringLiteral("disk")));
  }
  void TearDown() override {
    // The disk was created at a path inside the fixture's folder, so it goes before the base class
    // tears down.
    disk.reset();
    VeltroctlServiceTest::TearDown();
  }
  // Commands act for the fixture's user unless withUser is false, as for a login that must find
  // its account in the remembered credentials.
  CtlResult on(const QString& command, const QStringList& args, bool withUser = true) const {
    QStringList all{QStringLiteral("--folder"), disk->folder(), command};
    all += args;
    if (withUser) all += QStringList{QStringLiteral("--user"), user};
    return runVeltroctl(all, {}, env(), 120000);
  }
  CtlResult add(const QString& path) const {
    return on(QStringLiteral("add"), {path, QStringLiteral("--ptype"), QStringLiteral("1"), QStringLiteral("--mtype"),
                                      QStringLiteral("101"), QStringLiteral("--desc"), QStringLiteral("d")});
  }
  QByteArray read(const QString& name) const {
    QFile f(disk->folder() + QLatin1Char('/') + name);
    // The marker keeps a file that cannot be opened distinct from an empty one when contents are
    // compared.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
  }

  std::unique_ptr<FullDisk> disk;
};

TEST_F(FullDiskCliTest, AnAddOnAFullDiskKeepsTheStoreAndSaysSo) {
  REQUIRE_FULL_DISK(*disk);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(add(makeFile(QStringLiteral("kept-%1.bin").arg(i), 3000, unique())).status, 0);
  const QByteArray before = read(QStringLiteral("MessionData.xml"));
  ASSERT_EQ(before.count("<Mession>"), 10);

  disk->fill();
  const CtlResult full = add(makeFile(QStringLiteral("one-more.bin"), 3000, unique()));
  EXPECT_EQ(full.status, 1);
  EXPECT_TRUE(full.err.contains(QStringLiteral("the task could not be stored"))) << full.err.toStdString();
  // Byte equality rules out a truncated or partly written store as well as a lost record.
  EXPECT_EQ(read(QStringLiteral("MessionData.xml")), before);

  disk->release();
  const CtlResult listed = on(QStringLiteral("list"), {}, false);
  EXPECT_EQ(listed.status, 0);
  // Each task's line holds this separator before its tag, so ten matches mean ten tasks are still
  // listed.
  EXPECT_EQ(listed.out.count(QStringLiteral("\t\t>")), 10);
}

TEST_F(FullDiskCliTest, ALoginOnAFullDiskKeepsTheRememberedCredentialsAndTheHeadPicture) {
  REQUIRE_FULL_DISK(*disk);
  const QString picture = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".gif");
  makeAccount({{QStringLiteral("HeadPic"), QStringLiteral("/upload/face/") + picture}});
  ASSERT_EQ(on(QStringLiteral("login"), {QStringLiteral("--remember")}).status, 0);
  const QByteArray remembered = read(QStringLiteral("userdata.bdb"));
  const QByteArray settings = read(QStringLiteral("veltroset.ini"));
  const QByteArray head = read(picture);
  // These two checks make sure that real contents were read; otherwise two "(missing)" results
  // could compare equal further down.
  ASSERT_TRUE(remembered.endsWith("\r\n")) << remembered.toStdString();
  ASSERT_TRUE(head.startsWith("GIF89a"));

  disk->fill();
  const CtlResult full = on(QStringLiteral("login"), {}, false);  // the remembered account
  // The login itself still succeeds: failing to save the credentials is reported on the error
  // output and does not change the exit status.
  EXPECT_EQ(full.status, 0) << full.err.toStdString();
  EXPECT_TRUE(full.err.contains(QStringLiteral("无法保存登录信息（userdata.bdb）"))) << full.err.toStdString();
  EXPECT_EQ(read(QStringLiteral("userdata.bdb")), remembered);
  EXPECT_EQ(read(QStringLiteral("veltroset.ini")), settings);
  EXPECT_EQ(read(picture), head);

  disk->release();
  EXPECT_EQ(on(QStringLiteral("login"), {}, false).status, 0);
}

TEST_F(FullDiskCliTest, ARunOnAFullDiskStopsAndRegistersNothingTwiceOnceThereIsRoom) {
  REQUIRE_FULL_DISK(*disk);
  QSet<QString> tags;
  for (int i = 0; i < 6; ++i) {
    const QString path = makeFile(QStringLiteral("run-%1.bin").arg(i), 5000, unique());
    ASSERT_EQ(add(path).status, 0);
    tags << SubM::GetFileTag(path);
  }
  disk->fill();
  const CtlResult full = on(QStringLiteral("run"), {});
  EXPECT_EQ(full.status, 1);
  EXPECT_TRUE((full.out + full.err).contains(QStringLiteral("上传已停止"))) << (full.out + full.err).toStdString();
  EXPECT_TRUE(files().isEmpty());  // nothing went out that could not be noted first

  disk->release();
  const CtlResult roomy = on(QStringLiteral("run"), {});
  EXPECT_EQ(roomy.status, 0) << roomy.out.toStdString() << roomy.err.toStdString();
  const QMap<QString, int> counted = registrationsPerTag(files());
  // Equal key sets show that all six files were registered and nothing else was; the loop after it
  // rules out a second registration of any of them.
  EXPECT_EQ(QSet<QString>(counted.keyBegin(), counted.keyEnd()), tags);
  for (auto it = counted.begin(); it != counted.end(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
  EXPECT_EQ(on(QStringLiteral("list"), {}, false).out, QString());
}

// The runner in this process, with the program folder on a small file system that fills up
// after the first registration.
class FullDiskRunnerTest : public TaskRunnerTest {
 protected:
  void SetUp() override {
    TaskRunnerTest::SetUp();
    if (HasFatalFailure()) return;
    disk = std::make_unique<FullDisk>(folder->file(QStringLiteral("disk")));
    // Without a mount the program folder stays as it was.
    if (disk->mounted()) Paths::setProgramFolder(disk->folder());
  }
  void TearDown() override {
    // The program folder is pointed away from the disk before the disk is destroyed.
    Paths::setProgramFolder(folder->path());
    disk.reset();
    TaskRunnerTest::TearDown();
  }
  std::unique_ptr<FullDisk> disk;
};

TEST_F(FullDiskRunnerTest, ADiskThatFillsDuringARunEndsItAndNoTaskIsRegisteredTwice) {
  REQUIRE_FULL_DISK(*disk);
  QSet<QString> tags;
  for (int i = 0; i < 5; ++i) tags << addTask(QStringLiteral("mid-%1.bin").arg(i), 4000, unique()).FETag();
  onFinished = [this] {
    // With one of five tasks finished the disk fills, so the run meets the full disk while four
    // are still waiting.
    if (outcomes.size() == 1) disk->fill();
  };
  runner->GO();
  // The outcomes are cleared before the second run and would reach size 1 again, which would
  // refill the disk if the callback were still set.
  onFinished = nullptr;
  ASSERT_FALSE(outcomes.isEmpty());
  EXPECT_EQ(outcomes.first(), Outcome::Registered);
  EXPECT_EQ(outcomes.last(), Outcome::Failed);
  EXPECT_FALSE(runner->UpLoading());
  EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const QString& s) {
    return s.startsWith(QStringLiteral("磁盘已满或无法写入，上传已停止："));
  })) << statuses.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(files().size(), 1);

  disk->release();
  outcomes.clear();
  runner->GO();
  const QMap<QString, int> counted = registrationsPerTag(files());
  EXPECT_EQ(QSet<QString>(counted.keyBegin(), counted.keyEnd()), tags);
  for (auto it = counted.begin(); it != counted.end(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
  // An empty store shows that the second run also removed the task registered in the first one.
  EXPECT_TRUE(MessionStore().tags().isEmpty());
}

}  // namespace
