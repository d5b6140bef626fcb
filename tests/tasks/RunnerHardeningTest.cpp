#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "client/digest/FileTag.h"
#include "client/service/HttpSession.h"
#include "client/ftp/ftpCtrl.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/TaskRecord.h"
#include "client/tasks/UpQuerer.h"
#include "tests/support/DevService.h"
#include "tests/tasks/RunnerFixture.h"

namespace {

// Contents no other test shares: the dev service knows tags across accounts.
quint32 unique() { return QRandomGenerator::global()->generate(); }

using RunnerHardeningTest = TaskRunnerTest;

const QString kSameName = QStringLiteral("服务器有一同名文件");

// A runner that dies between the registration and the deletion of the task.
class CrashAfterRegistration : public MessionGO {
 protected:
  bool deleteRegisteredTask() override {
    Abort();
    return false;
  }
};

// Overwrites bytes at offset with a different pattern and moves the modification time on.
void changeFile(const QString& path, qint64 offset, qint64 length) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.seek(offset);
  f.write(QByteArray(length, '#'));
  f.close();
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
}

TEST_F(RunnerHardeningTest, BadTasksAreSkippedAndTheOnesBehindThemRun) {
  // A name with a line end (legal here, impossible for the FTP server), a record whose FID is
  // no number, then two good tasks.
  const MessionInfo crlf = addTask(QStringLiteral("bad\r\nname.bin"), 3000, unique());
  const MessionInfo broken = addTask(QStringLiteral("broken.bin"), 3000, unique());
  const MessionInfo first = addTask(QStringLiteral("first.bin"), 4000, unique());
  const MessionInfo second = addTask(QStringLiteral("second.bin"), 5000, unique());
  QByteArray store = storeBytes();
  const QByteArray brokenRecord = "<FID>0</FID><LocalFile>" + broken.LocalFile().toUtf8();
  ASSERT_TRUE(store.contains(brokenRecord));
  store.replace(brokenRecord, "<FID>x</FID><LocalFile>" + broken.LocalFile().toUtf8());
  folder->write(QStringLiteral("MessionData.xml"), store);

  runner->setRetryFailedTasks(false);
  runner->GO();
  EXPECT_EQ(outcomes, (QList<Outcome>{Outcome::Excluded, Outcome::Failed, Outcome::Registered, Outcome::Registered}));
  EXPECT_TRUE(statuses.contains(QStringLiteral("文件由于以下原因，从当前任务中排除：\r\n\r\n") +
                                QStringLiteral("文件路径或文件名含有换行符或空字符，无法上传，请改名后再添加。")));
  EXPECT_TRUE(statuses.contains(QStringLiteral("任务记录无法读取，跳过：类型不匹配 错误 13")));
  EXPECT_EQ(files().size(), 2);
  // Nothing lost: the bad ones stay in the store for the user to see.
  EXPECT_EQ(UpQuerer::getMession(crlf.FETag())->UpLoadState(), 3);
  EXPECT_EQ(UpQuerer::RefreshMession().size(), 2);
  EXPECT_TRUE(storeBytes().contains("<FID>x</FID>"));
}

TEST_F(RunnerHardeningTest, AFailedSendingWaitsItsTurnBehindTheOthers) {
  const MessionInfo cut = addTask(QStringLiteral("cut-first.bin"), 3 << 20, unique());
  const MessionInfo next = addTask(QStringLiteral("next.bin"), 4000, unique());
  TasksKit::uploadControl({{QStringLiteral("user"), user}, {QStringLiteral("cut_after"), 100000}});
  runner->GO();
  // The cut task is passed over, the next one runs, then the cut one resumes after the pause.
  EXPECT_EQ(outcomes, (QList<Outcome>{Outcome::Failed, Outcome::Registered, Outcome::Registered}));
  EXPECT_EQ(statuses.filter(QStringLiteral("秒后重试")).size(), 1);
  EXPECT_TRUE(ui->boxes.isEmpty());
  EXPECT_EQ(TasksKit::fileBytes(uploaded(cut)), TasksKit::fileBytes(cut.LocalFile()));
  EXPECT_EQ(files().size(), 2);
  EXPECT_TRUE(UpQuerer::RefreshMession().isEmpty());
}

TEST_F(RunnerHardeningTest, TheResendAfterFourRefusalsCanSucceed) {
  const MessionInfo task = addTask(QStringLiteral("fourth.bin"), 30000, unique());
  TasksKit::uploadControl({{QStringLiteral("user"), user}, {QStringLiteral("refuse"), 4}});
  runner->GO();
  const QJsonArray reqs = registrations();
  ASSERT_EQ(reqs.size(), 5);
  EXPECT_EQ(reqs[4].toObject()[QStringLiteral("answer")].toString(), QStringLiteral("OK"));
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Registered});
  EXPECT_EQ(countOf(QStringLiteral("正在尝试(10)....")), 1);
  EXPECT_FALSE(statuses.contains(QStringLiteral("ftpcommand request error.")));
  EXPECT_FALSE(UpQuerer::getMession(task.FETag()));
}

TEST_F(RunnerHardeningTest, AFileChangedSinceItsCutSendingStartsAgainFromZero) {
  const MessionInfo task = addTask(QStringLiteral("changed.bin"), 3 << 20, unique());
  TasksKit::uploadControl({{QStringLiteral("user"), user}, {QStringLiteral("cut_after"), 1000000}});
  onFinished = [this] { runner->Abort(); };
  runner->GO();
  ASSERT_EQ(outcomes, QList<Outcome>{Outcome::Failed});
  ASSERT_EQ(QFileInfo(uploaded(task)).size(), 1000000);

  // Changed inside the part already sent, away from the bytes the tag samples: the tag stays,
  // so only the record can tell that the server's part is no longer a prefix.
  changeFile(task.LocalFile(), 500000, 1000);
  ASSERT_EQ(SubM::GetFileTag(task.LocalFile()), task.FETag());
  onFinished = nullptr;
  outcomes.clear();
  runner->GO();
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Registered});
  EXPECT_EQ(TasksKit::fileBytes(uploaded(task)), TasksKit::fileBytes(task.LocalFile()));
}

TEST_F(RunnerHardeningTest, AnEqualFileOfTheSameNameThatThisTaskDidNotSendIsAsked) {
  struct Case {
    const char* what;
    MsgAnswer answer;
    Outcome outcome;
  };
  const Case cases[] = {
      {"overwrite", MsgAnswer::Yes, Outcome::Registered},
      {"keep the server's file", MsgAnswer::No, Outcome::Excluded},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    outcomes.clear();
    statuses.clear();
    ui->boxes.clear();
    const QString name = QStringLiteral("same-%1.bin").arg(++n);
    const MessionInfo task = addTask(name, 20000, unique());
    // Another file of that name and size already on the server.
    const QString remote = uploaded(task);
    QDir().mkpath(QFileInfo(remote).absolutePath());
    QFile other(remote);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(20000, 'o'));
    other.close();

    ui->answerNext(c.answer);
    runner->GO();
    ASSERT_FALSE(ui->boxes.isEmpty());
    EXPECT_TRUE(ui->boxes.first().text.contains(kSameName));
    EXPECT_EQ(outcomes, QList<Outcome>{c.outcome});
    if (c.answer == MsgAnswer::Yes) {
      EXPECT_EQ(TasksKit::fileBytes(remote), TasksKit::fileBytes(task.LocalFile()));
    } else {
      // The service refuses the foreign file, and says why.
      EXPECT_TRUE(statuses.contains(QStringLiteral("文件登记失败：Fail:文件标识与上传的文件不符。")));
      EXPECT_EQ(TasksKit::fileBytes(remote), QByteArray(20000, 'o'));
      ASSERT_EQ(UpQuerer::getMession(task.FETag())->UpLoadState(), 3);
      ASSERT_TRUE(MessionStore().Delete(task.FETag()));
    }
  }
  EXPECT_EQ(files().size(), 1);
}

TEST_F(RunnerHardeningTest, ACrashBetweenRegistrationAndDeletionNeverRegistersTwice) {
  const MessionInfo task = addTask(QStringLiteral("once.bin"), 6000, unique());
  {
    CrashAfterRegistration crashing;
    crashing.GO();
  }
  ASSERT_EQ(registrations().size(), 1);
  ASSERT_TRUE(UpQuerer::getMession(task.FETag()));  // the task outlived the registration
  EXPECT_TRUE(TaskRecord::load(task.FETag()).registered());

  runner->GO();
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Registered});
  EXPECT_TRUE(statuses.contains(QStringLiteral("文件已经登记，删除任务。")));
  EXPECT_EQ(registrations().size(), 1);
  EXPECT_FALSE(UpQuerer::getMession(task.FETag()));
  EXPECT_FALSE(TaskRecord::load(task.FETag()).exists());
}

// The process ended after the store's write but before the task's record went: that record must
// not stay, nor say "registered" for the same file added again later.
TEST_F(RunnerHardeningTest, RecordsNoStoredTaskSpeaksForNeitherStayNorMisleadALaterTaskOfTheSameFile) {
  const MessionInfo task = addTask(QStringLiteral("again.bin"), 6000, unique());
  {
    CrashAfterRegistration crashing;
    crashing.GO();
  }
  ASSERT_TRUE(TaskRecord::load(task.FETag()).registered());
  ASSERT_TRUE(MessionStore().Delete(task.FETag()));
  const QString records = TaskRecord::folderFor(MessionStore().path());
  const QString otherTag = randomTag();
  for (const QString& leftover : {otherTag, task.FETag() + QStringLiteral(".Ab12Cd")}) {
    QFile file(records + QLatin1Char('/') + leftover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("remote=x\nregistered=1\n");
  }
  ASSERT_TRUE(QFile::remove(uploaded(task)));

  // Added again, the file is sent and registered anew, not taken as done.
  ASSERT_TRUE(task.AddMession());
  EXPECT_FALSE(TaskRecord::load(task.FETag()).exists());
  runner->GO();
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Registered});
  EXPECT_FALSE(statuses.contains(QStringLiteral("文件已经登记，删除任务。")));
  EXPECT_EQ(registrations().size(), 2);
  EXPECT_EQ(TasksKit::fileBytes(uploaded(task)), TasksKit::fileBytes(task.LocalFile()));
  EXPECT_EQ(QDir(records).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

TEST_F(RunnerHardeningTest, ARegistrationAnsweredAfterTheLimitIsNotSentAgain) {
  const MessionInfo task = addTask(QStringLiteral("slow-answer.bin"), 6000, unique());
  // Every registration is done at once and answered 35 s later, past the client's 30 s.
  TasksKit::uploadControl(
      {{QStringLiteral("user"), user}, {QStringLiteral("hold"), 35}, {QStringLiteral("holds"), 20}});
  runner->GO();
  TasksKit::uploadControl({{QStringLiteral("user"), user}, {QStringLiteral("hold"), 0}});
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Registered});
  EXPECT_EQ(countOf(QStringLiteral("文件已经登记，删除任务。")), 1);
  EXPECT_EQ(registrations().size(), 1);
  EXPECT_EQ(files().size(), 1);
  EXPECT_FALSE(UpQuerer::getMession(task.FETag()));
}

TEST_F(RunnerHardeningTest, AFileThatGrowsWhileItIsSentIsNotRegistered) {
  const MessionInfo task = addTask(QStringLiteral("growing.bin"), 2 << 20, unique());
  bool grown = false;
  QObject::connect(runner.get(), &MessionGO::StutesChange, [&](const QString&) {
    // Once bytes travel, a writer appends to the file.
    if (grown || runner->SendBytes() == 0) return;
    grown = true;
    QFile f(task.LocalFile());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(5000, 'g'));
  });
  runner->setRetryFailedTasks(false);
  runner->GO();
  ASSERT_TRUE(grown);
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Failed});
  EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const QString& s) {
    return s.startsWith(
        QStringLiteral("文件在上传过程中被改动（大小由 %1 字节变为 %2 字节）").arg(2 << 20).arg((2 << 20) + 5000));
  }));
  EXPECT_TRUE(registrations().isEmpty());
  EXPECT_EQ(countOf(QStringLiteral("上传文件...")), 1);  // sent once, not again and again
  EXPECT_EQ(UpQuerer::getMession(task.FETag())->UpLoadState(), 2);
}

TEST_F(RunnerHardeningTest, ARegistrationRedirectedToAnotherHostIsNeverPostedThere) {
  const MessionInfo task = addTask(QStringLiteral("redirected.bin"), 7000, unique());
  // The service's pages under a prefix of this test: the tag check is sent on (a GET to the same
  // host), the registration is answered with a 307 to another host.
  const QString prefix = QStringLiteral("t") + QString::number(unique());
  const QString marker = QString::number(unique());
  const auto fault = [](const QString& path, const QString& status, const QString& location) {
    DevService::control(QStringLiteral("fault"),
                        QJsonDocument(QJsonObject{{QStringLiteral("path"), path},
                                                  {QStringLiteral("mode"), QStringLiteral("redirect")},
                                                  {QStringLiteral("status"), status.toInt()},
                                                  {QStringLiteral("location"), location}})
                            .toJson());
  };
  fault(QLatin1Char('/') + prefix + QStringLiteral("/veltro/client/AcceptFileETag.asp"), QStringLiteral("302"),
        DevService::httpBase() + QStringLiteral("veltro/client/AcceptFileETag.asp?FileETag=") + task.FETag());
  fault(QLatin1Char('/') + prefix + QStringLiteral("/veltro/client/NewFile.asp"), QStringLiteral("307"),
        QStringLiteral("http://localhost:%1/_dev/catch?m=").arg(DevService::httpPort()) + marker);
  const QByteArray siteRoot = qgetenv("VELTRO_SITE_ROOT");
  qputenv("VELTRO_SITE_ROOT", (DevService::httpBase() + prefix + QLatin1Char('/')).toUtf8());
  runner->GO();
  qputenv("VELTRO_SITE_ROOT", siteRoot);

  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Excluded});
  EXPECT_TRUE(statuses.contains(QStringLiteral("文件登记失败：redirect not followed: http://localhost:%1/_dev/catch?m=")
                                    .arg(DevService::httpPort()) +
                                marker));
  const QJsonArray caught =
      QJsonDocument::fromJson(
          HttpSession::instance().get(QUrl(DevService::httpBase() + QStringLiteral("_dev/caught")), {}).body)
          .array();
  for (const auto& v : caught)
    EXPECT_NE(v.toObject()[QStringLiteral("query")].toString(), QStringLiteral("m=") + marker);
  EXPECT_TRUE(registrations().isEmpty());
  EXPECT_TRUE(UpQuerer::getMession(task.FETag()));  // the task is kept
}

}  // namespace
