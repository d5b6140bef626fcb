/*
 * Exercises whole upload runs, from GO() to the last sound, and checks the texts, outcomes, stored
 * task states and the service's own records against each other. GO() returns only when the run is
 * over, so expectations stand directly after it; whatever must happen during a run hangs on a
 * signal, a timer or the onFinished hook. Faults such as refusals and cut transfers are ordered
 * from the dev service with uploadControl before GO(). The stored state ties runs together: 0 is a
 * task not yet taken, 2 one that a later run resumes, and 3 one that later runs pass over.
 */
#include <gtest/gtest.h>

#include <iostream>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTimer>

#include "client/digest/FileTag.h"
#include "client/tasks/FtpAccount.h"
#include "client/state/Variable.h"
#include "client/tasks/MessionGO.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/UpQuerer.h"
#include "tests/support/DevService.h"
#include "tests/tasks/RunnerFixture.h"
#include "tests/tasks/TasksFixture.h"

namespace {

// The tests compare and count these as whole strings, so they must match the runner's texts
// character for character.
const QString kRegistering = QStringLiteral("添加文件到数据库....");
const QString kSuccess = QStringLiteral("文件上传成功.");
const QString kFailed = QStringLiteral("文件上传失败。");
const QString kStopped = QStringLiteral("用户停止了上传任务。");

TEST_F(TaskRunnerTest, AnEmptyStorePlaysTheOkSoundAndEnds) {
  runner->GO();
  EXPECT_FALSE(runner->UpLoading());
  EXPECT_EQ(g_sounds, QStringList{QStringLiteral("ok.wav")});
  EXPECT_TRUE(statuses.isEmpty());
  EXPECT_TRUE(outcomes.isEmpty());
}

TEST_F(TaskRunnerTest, SendsRegistersAndDeletesTheTask) {
  const MessionInfo task = addTask(QStringLiteral("上传 测试.bin"), 300000);
  // Compared below with the body the service received: the registration has to post the task's own
  // string unchanged.
  const QString expectedBody = task.getPostString();
  runner->GO();

  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Registered});
  const QStringList tail = {kRegistering, kSuccess, QStringLiteral("更新用户信息....."), QStringLiteral("完成.")};
  // Fatal, because a list shorter than the tail would give mid() a negative start.
  ASSERT_GE(statuses.size(), tail.size());
  EXPECT_EQ(statuses.mid(statuses.size() - tail.size()), tail) << statuses.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(statuses.contains(QStringLiteral("数据连接成功.")));
  EXPECT_EQ(g_sounds, (QStringList{QStringLiteral("security.wav"), QStringLiteral("ok.wav")}));
  // The name is shown and registered without its extension: 上传 测试.bin becomes 上传 测试.
  EXPECT_EQ(runner->FileName(), QStringLiteral("上传 测试"));
  EXPECT_EQ(runner->FileSize(), 300000);
  // The counter ends one past the size, 300001 for 300000 bytes, so it must not be compared with
  // FileSize() for equality.
  EXPECT_EQ(runner->SendBytes(), 300001);
  EXPECT_FALSE(UpQuerer::getMession(task.FETag()));  // registered tasks leave the store

  // The service found the file in the user's folder, with the posted size and tag.
  EXPECT_EQ(TasksKit::fileBytes(uploaded(task)), TasksKit::fileBytes(task.LocalFile()));
  const QJsonArray reqs = registrations();
  ASSERT_EQ(reqs.size(), 1);
  const QJsonObject reg = reqs[0].toObject();
  EXPECT_EQ(reg[QStringLiteral("answer")].toString(), QStringLiteral("OK"));
  EXPECT_EQ(reg[QStringLiteral("body")].toString(), expectedBody);
  EXPECT_EQ(reg[QStringLiteral("query")].toString(),
            QStringLiteral("pMode=1&username=") + user + QStringLiteral("&password=") + Variable::CurUser.PassMD5);
  const QJsonArray held = files();
  ASSERT_EQ(held.size(), 1);
  EXPECT_EQ(held[0].toObject()[QStringLiteral("FileETag")].toString(), task.FETag());
  EXPECT_EQ(held[0].toObject()[QStringLiteral("FileName")].toString(), QStringLiteral("上传 测试"));
  // Once registered, the tag is known to the service, and the check answers with the file's fid as
  // text.
  EXPECT_EQ(UpQuerer::CheckFileTag(task.FETag()), QString::number(held[0].toObject()[QStringLiteral("fid")].toInt()));
}

// The run's end is told once, after the last status text, when the runner is idle; a GO while
// a run is active tells nothing.
TEST_F(TaskRunnerTest, TheEndOfARunIsToldOnceWhenIdle) {
  addTask(QStringLiteral("end.bin"), 20000);
  QList<bool> endedWhileUploading;
  // No list has size -1, so the comparison below fails if RunEnded is not emitted at all.
  qsizetype statusesAtEnd = -1;
  QObject::connect(runner.get(), &MessionGO::RunEnded, [&] {
    endedWhileUploading << runner->UpLoading();
    statusesAtEnd = statuses.size();
  });
  // Calls GO() from inside every status text. Each call has to return at once; one that started a
  // nested run would add texts and a second end.
  QObject::connect(runner.get(), &MessionGO::StutesChange, [&] { runner->GO(); });
  runner->GO();
  EXPECT_EQ(endedWhileUploading, QList<bool>{false});
  EXPECT_EQ(statusesAtEnd, statuses.size());
  EXPECT_EQ(statuses.value(statuses.size() - 1), QStringLiteral("完成."));
}

TEST_F(TaskRunnerTest, AFileTheServiceHoldsIsRegisteredWithoutFtp) {
  MessionInfo task;
  task.setLocalFile(makeFile(QStringLiteral("held.bin"), 5000));
  task.setFETag(SubM::GetFileTag(task.LocalFile()));
  task.setpTypeID(2);
  task.setmTypeID(201);
  task.setFID(777);
  // Makes the service know the tag under fid 777 before the run, which is what lets the runner
  // skip the sending and go straight to the registration.
  TasksKit::uploadControl({{QStringLiteral("tag"), task.FETag()}, {QStringLiteral("fid"), 777}});
  ASSERT_TRUE(task.AddMession());
  // No FTP server behind the account: any FTP activity would fail the task.
  QTcpServer closed;
  // Listening briefly yields a local port that is free; after close() nothing answers on it and a
  // connection is refused.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  // Read before close(), since a server that no longer listens reports port 0.
  uploadAccount().ServerPort = closed.serverPort();
  closed.close();

  runner->GO();
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Registered});
  EXPECT_EQ(statuses.first(), kRegistering);
  EXPECT_FALSE(statuses.contains(QStringLiteral("数据连接成功.")));
  EXPECT_FALSE(QFileInfo::exists(uploaded(task)));
  const QJsonArray held = files();
  ASSERT_EQ(held.size(), 1);
  EXPECT_EQ(held[0].toObject()[QStringLiteral("fid")].toInt(), 777);
  // The fid set on the task must reach the service in the post, not just match the one it already
  // holds.
  EXPECT_EQ(held[0].toObject()[QStringLiteral("posted_fid")].toString(), QStringLiteral("777"));
  EXPECT_FALSE(UpQuerer::getMession(task.FETag()));
}

TEST_F(TaskRunnerTest, AnExcludedTaskIsSavedWithStateThreeAndNeverTakenAgain) {
  MessionInfo task = addTask(QStringLiteral("nocat.bin"), 1000);
  // Type 0 means no category is chosen, which the checks before sending reject. The change has to
  // be saved, because the runner works from the stored task.
  task.setpTypeID(0);
  ASSERT_TRUE(task.SaveMession());
  runner->GO();
  EXPECT_EQ(statuses, QStringList{QStringLiteral("文件由于以下原因，从当前任务中排除：\r\n\r\n分类必须选择")});
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Excluded});
  const auto stored = UpQuerer::getMession(task.FETag());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->UpLoadState(), 3);

  // The lists grow across runs, so they are emptied to show the second run alone. It must look
  // like a run on an empty store, although the excluded task is still there.
  statuses.clear();
  g_sounds.clear();
  runner->GO();
  EXPECT_TRUE(statuses.isEmpty());
  EXPECT_EQ(g_sounds, QStringList{QStringLiteral("ok.wav")});
  EXPECT_TRUE(registrations().isEmpty());
}

// The file goes after the checks and before the sending.
class VanishingFileRunner : public MessionGO {
 protected:
  // Removes the file at the moment the runner asks for it, then lets the base class give its
  // ordinary answer, so the real branch for a missing file is taken.
  bool taskFileExists() const override {
    QFile::remove(CurrentTask().LocalFile());
    return MessionGO::taskFileExists();
  }
};

TEST_F(TaskRunnerTest, AMissingFileIsDeletedWithItsText) {
  // Missing already at the checks: they exclude it with the size reasons.
  MessionInfo gone = addTask(QStringLiteral("gone.bin"), 1000);
  // Removed only after addTask, which needs the file to compute its tag.
  QFile::remove(gone.LocalFile());
  runner->GO();
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Excluded});
  EXPECT_EQ(statuses,
            QStringList{QStringLiteral("文件由于以下原因，从当前任务中排除：\r\n\r\n\r\n文件大小为0\r\n空文件")});
  // An excluded task stays in the store, so it is deleted here to leave the second half with its
  // own task alone.
  ASSERT_TRUE(MessionStore().Delete(gone.FETag()));

  // Gone between the checks and the sending: the task is deleted.
  const MessionInfo vanishing = addTask(QStringLiteral("vanishing.bin"), 1000, 9);
  // The fixture's lists listen to its own runner only, so this one gets its own connections and
  // lists.
  VanishingFileRunner other;
  QStringList seen;
  QList<Outcome> ended;
  QObject::connect(&other, &MessionGO::StutesChange, [&](const QString& text) { seen << text; });
  QObject::connect(&other, &MessionGO::FileUpLoadFinished, [&] { ended << other.lastOutcome(); });
  other.GO();
  EXPECT_EQ(seen, QStringList{QStringLiteral("文件不存在，删除任务。")});
  EXPECT_EQ(ended, QList<Outcome>{Outcome::Missing});
  EXPECT_FALSE(UpQuerer::getMession(vanishing.FETag()));
  EXPECT_TRUE(registrations().isEmpty());
}

TEST_F(TaskRunnerTest, RefusedRegistrationsAreRetriedUntilAccepted) {
  const MessionInfo task = addTask(QStringLiteral("refused.bin"), 50000);
  TasksKit::uploadControl({{QStringLiteral("user"), user}, {QStringLiteral("refuse"), 9}});
  runner->GO();

  // Four attempts in a row, then the file is sent again on a new connection (it is complete on
  // the server, so nothing needs to travel) and registered again, until accepted.
  const QJsonArray reqs = registrations();
  // Nine refusals and one acceptance, split by the resends into 4 + 4 + 2 attempts. That is why
  // the text announcing a new try is expected twice below.
  ASSERT_EQ(reqs.size(), 10);
  for (int i = 0; i < 9; ++i)
    EXPECT_TRUE(reqs[i].toObject()[QStringLiteral("answer")].toString().startsWith(QStringLiteral("Fail:")));
  EXPECT_EQ(reqs[9].toObject()[QStringLiteral("answer")].toString(), QStringLiteral("OK"));
  EXPECT_EQ(countOf(kRegistering), 10);
  EXPECT_EQ(countOf(QStringLiteral("正在尝试(10)....")), 2);
  // The service's reason is shown with each refusal.
  EXPECT_EQ(countOf(QStringLiteral("文件登记失败：Fail:暂时无法登记文件，请稍后再试。")), 9);
  // A refused registration that is still being retried does not count as a failed upload, so
  // neither the failure text nor a Failed outcome appears.
  EXPECT_EQ(countOf(kFailed), 0);
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Registered});
  EXPECT_EQ(countOf(kSuccess), 1);
  EXPECT_FALSE(UpQuerer::getMession(task.FETag()));
  EXPECT_EQ(TasksKit::fileBytes(uploaded(task)), TasksKit::fileBytes(task.LocalFile()));
}

TEST_F(TaskRunnerTest, ThePauseBeforeARetryDoubles) {
  struct Case {
    int round;
    qint64 delay;
  };
  // The pause is 5000 ms doubled once per round and capped at 300000 ms: round 5 gives 5000 * 32 =
  // 160000, while round 6 would give 320000 and is cut to 300000. Round 1000 checks that the
  // doubling does not overflow on the way to the cap.
  const Case cases[] = {{0, 5000}, {1, 10000}, {2, 20000}, {5, 160000}, {6, 300000}, {7, 300000}, {1000, 300000}};
  for (const Case& c : cases) {
    EXPECT_EQ(MessionGO::retryDelayMs(c.round, MessionGO::kFirstRetryDelayMs, MessionGO::kMaxRetryDelayMs), c.delay)
        << c.round;
  }
}

TEST_F(TaskRunnerTest, StopEndsThePauseBeforeARetryQuietly) {
  const MessionInfo task = addTask(QStringLiteral("patience.bin"), 2 << 20);
  TasksKit::uploadControl({{QStringLiteral("user"), user}, {QStringLiteral("cut_after"), 100000}});
  // With the first pause equal to the longest, the very first retry already waits 300 seconds,
  // which also fixes the number in the expected text.
  runner->setRetryDelays(MessionGO::kMaxRetryDelayMs, MessionGO::kMaxRetryDelayMs);
  // Stopped from inside the pause: without that the run would sit out five minutes.
  QObject::connect(runner.get(), &MessionGO::StutesChange, [this](const QString& text) {
    // A zero timer fires once events are processed again, so Abort() comes during the wait itself
    // and not from within the signal handler.
    if (text.contains(QStringLiteral("秒后重试"))) QTimer::singleShot(0, runner.get(), [this] { runner->Abort(); });
  });
  runner->GO();
  EXPECT_FALSE(runner->UpLoading());
  EXPECT_EQ(statuses.filter(QStringLiteral("秒后重试")), QStringList{QStringLiteral("等待 300 秒后重试....")});
  // As any stop: no stop text, no sound, no end of a task that did not end.
  EXPECT_FALSE(statuses.contains(kStopped));
  EXPECT_TRUE(g_sounds.isEmpty());
  // The single outcome is the cut sending from before the pause; the stop adds none.
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Failed});
  EXPECT_TRUE(registrations().isEmpty());
  // State 2 keeps the task resumable, so stopping the pause gives up nothing already sent.
  EXPECT_EQ(UpQuerer::getMession(task.FETag())->UpLoadState(), 2);
}

TEST_F(TaskRunnerTest, StopDuringASendingEndsTheRun) {
  // Large enough that the sending is still going on when the timer sees the first mebibyte pass.
  const MessionInfo task = addTask(QStringLiteral("big.bin"), 64 << 20);
  const MessionInfo later = addTask(QStringLiteral("later.bin"), 1000, 3);
  QTimer watch;
  // The timer can fire during GO() because the runner processes events while it sends.
  watch.setInterval(1);
  bool secondGoReturned = false;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (runner->SendBytes() > (1 << 20)) {
      // Stopped first, so that events processed by the calls below cannot enter this handler
      // again.
      watch.stop();
      runner->GO();  // a second GO during a run returns at once
      secondGoReturned = true;
      runner->Abort();
    }
  });
  watch.start();
  runner->GO();
  EXPECT_TRUE(secondGoReturned);
  EXPECT_FALSE(runner->UpLoading());
  // Unlike a stop during the pause, a stop during a sending ends the current task, so it yields an
  // outcome and the stop text.
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Stopped});
  EXPECT_EQ(statuses.last(), kStopped);
  EXPECT_EQ(g_sounds, QStringList{QStringLiteral("security.wav")});  // no ok sound: the run was stopped
  const auto stored = UpQuerer::getMession(task.FETag());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->UpLoadState(), 2);
  EXPECT_EQ(UpQuerer::getMession(later.FETag())->UpLoadState(), 0);  // never taken
  EXPECT_TRUE(registrations().isEmpty());
}

TEST_F(TaskRunnerTest, ACutTransferIsResumedSilentlyByTheNextRun) {
  const MessionInfo task = addTask(QStringLiteral("cut.bin"), 3 << 20);
  // The file has 3145728 bytes and the connection is cut after 1000000, so the next run has
  // 2145728 left to send.
  TasksKit::uploadControl({{QStringLiteral("user"), user}, {QStringLiteral("cut_after"), 1000000}});
  // The front end ends the run at the failure (as veltroctl does), so a new run picks it up.
  onFinished = [this] { runner->Abort(); };
  runner->GO();
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Failed});
  EXPECT_TRUE(statuses.contains(kFailed));
  EXPECT_EQ(UpQuerer::getMession(task.FETag())->UpLoadState(), 2);
  EXPECT_EQ(QFileInfo(uploaded(task)).size(), 1000000);
  EXPECT_TRUE(registrations().isEmpty());

  // Left in place, the hook would abort the second run at its first finished task too.
  onFinished = nullptr;
  outcomes.clear();
  statuses.clear();
  runner->GO();
  EXPECT_EQ(outcomes, QList<Outcome>{Outcome::Registered});
  EXPECT_TRUE(ui->boxes.isEmpty());  // state 2 resumes without a question
  // Compares the whole contents, since a resume at a wrong offset could still leave a file of the
  // right size.
  EXPECT_EQ(TasksKit::fileBytes(uploaded(task)), TasksKit::fileBytes(task.LocalFile()));
  ASSERT_EQ(files().size(), 1);
  EXPECT_EQ(files()[0].toObject()[QStringLiteral("FileETag")].toString(), task.FETag());
}

TEST_F(TaskRunnerTest, ASecondTaskRunsAfterTheFirst) {
  const MessionInfo first = addTask(QStringLiteral("one.bin"), 4000, 1);
  const MessionInfo second = addTask(QStringLiteral("two.bin"), 5000, 2);
  runner->GO();
  EXPECT_EQ(outcomes, (QList<Outcome>{Outcome::Registered, Outcome::Registered}));
  EXPECT_EQ(files().size(), 2);
  EXPECT_TRUE(UpQuerer::RefreshMession().isEmpty());
  // The security sound comes once per registered task, the ok sound once when the store has
  // nothing more to run.
  EXPECT_EQ(g_sounds,
            (QStringList{QStringLiteral("security.wav"), QStringLiteral("security.wav"), QStringLiteral("ok.wav")}));
}

}  // namespace
