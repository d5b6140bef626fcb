/*
 * Starts the real program as a child process and checks what it does with unusable names, damaged
 * tasks, a locked or unreadable store, two runs at once and runs killed midway. The upload cases
 * make files with random seeds, queue them with add, start a run, and then compare three views:
 * exit status and output, what the service recorded, and what list still shows. Cases that kill a
 * run follow a fixed order: startRun, killOnce, a check for a fatal failure, then a second run
 * that must finish the work. Cases that need their own umask, user or program folder build the
 * process by hand instead of going through the fixture.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <iostream>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include "client/digest/FileTag.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/TaskRecord.h"
#include "tests/support/SharedStage.h"
#include "tests/cli/VeltroctlFixture.h"

namespace {

// Contents no other test shares: the dev service knows tags across accounts.
quint32 unique() { return QRandomGenerator::global()->generate(); }

// Looked for in stderr, where a resumed upload must not print it.
const QString kSameName = QStringLiteral("服务器有一同名文件");

class CliHardeningTest : public VeltroctlServiceTest {
 protected:
  // Fills in the options that are the same for the upload tests. It asserts nothing itself, so
  // callers check the returned status; extra goes last on the command line.
  CtlResult add(const QString& path, const QStringList& extra = {}) {
    return ctl(QStringLiteral("add"),
               QStringList{path, QStringLiteral("--ptype"), QStringLiteral("1"), QStringLiteral("--mtype"),
                           QStringLiteral("101"), QStringLiteral("--desc"), QStringLiteral("d")} +
                   extra);
  }
  // A run started in the background.
  std::unique_ptr<QProcess> startRun() {
    // The caller owns the process, so it can be waited for or killed while the test looks at the
    // service.
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env());
    p->start(QStringLiteral(VELTRO_PROGRAM_DIR "/veltroctl"), withUser(QStringLiteral("run"), {}));
    // With its input at an end, the run cannot sit waiting for an answer to a question.
    p->closeWriteChannel();
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return.
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
  }
  // Kills the run (-9) once reached() holds, looked at every few milliseconds for up to a minute.
  static void killOnce(QProcess& run, const std::function<bool()>& reached) {
    // A real event loop, so that the timers fire and QProcess notices when the child ends;
    // sleeping in a plain loop would leave state() stale.
    QEventLoop loop;
    QTimer poll;
    // A run that ends early also stops the wait. The assertion after the loop tells that case from
    // a reached state.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (reached() || run.state() == QProcess::NotRunning) loop.quit();
    });
    // Upper limit of the wait. With the loop as context object, a shot still pending is dropped
    // once this function returns.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    poll.start(3);
    loop.exec();
    // A fatal failure here leaves only this function, so callers look at HasFatalFailure() before
    // they go on.
    ASSERT_EQ(run.state(), QProcess::Running) << "the run ended before it could be killed";
    // SIGKILL cannot be caught, so the run gets no chance to tidy up or write anything it still
    // holds in memory. Waiting afterwards makes sure it is gone before the test reads the files.
    run.kill();
    ASSERT_TRUE(run.waitForFinished(10000));
  }
};

// The refusal has to come at add time: every case exits with 1 and names its reason, and the list
// is still empty at the end.
TEST_F(CliHardeningTest, AddRefusesWhatCouldNeverBeUploadedAsWritten) {
  struct Case {
    const char* what;
    QString name;
    QString description;
    QString message;
  };
  const QString lineEnds = QStringLiteral("文件路径或文件名含有换行符或空字符，无法上传，请改名后再添加。");
  const Case cases[] = {
      {"CR LF in the name", QStringLiteral("two\r\nlines.bin"), QStringLiteral("d"), lineEnds},
      {"LF in the name", QStringLiteral("two\nlines.bin"), QStringLiteral("d"), lineEnds},
      {"a description outside the code page", QStringLiteral("emoji.bin"), QStringLiteral("好\U0001F600"),
       QStringLiteral("文件介绍含有无法保存的字符（请删去或换成中文字符）：\U0001F600")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = makeFile(c.name, 3000, unique());
    // Goes through ctl directly, since the add() helper always passes "d" as description and one
    // case is about the description.
    const CtlResult r =
        ctl(QStringLiteral("add"), {path, QStringLiteral("--ptype"), QStringLiteral("1"), QStringLiteral("--mtype"),
                                    QStringLiteral("101"), QStringLiteral("--desc"), c.description});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
  }
  EXPECT_EQ(local(QStringLiteral("list")).out, QString());
}

TEST_F(CliHardeningTest, BadTasksAreReportedAndTheOthersStillRun) {
  // Stored as an earlier version (or another tool) could have stored them.
  MessionInfo crlf;
  // Stored through MessionInfo, because the add command turns down a name with a line end.
  crlf.setLocalFile(makeFile(QStringLiteral("bad\r\nname.bin"), 3000, unique()));
  crlf.setFETag(SubM::GetFileTag(crlf.LocalFile()));
  crlf.setpTypeID(1);
  crlf.setmTypeID(101);
  ASSERT_TRUE(crlf.AddMession());
  // The copy keeps the two type ids; a new path and tag make it a second task.
  MessionInfo broken = crlf;
  broken.setLocalFile(makeFile(QStringLiteral("broken.bin"), 3000, unique()));
  broken.setFETag(SubM::GetFileTag(broken.LocalFile()));
  ASSERT_TRUE(broken.AddMession());
  QByteArray store = storeBytes();
  // Makes one number unreadable in the raw bytes. The path is part of the search text, so the FID
  // of the other stored task is left alone.
  store.replace("<FID>0</FID><LocalFile>" + broken.LocalFile().toUtf8(),
                "<FID>zero</FID><LocalFile>" + broken.LocalFile().toUtf8());
  folder->write(QStringLiteral("MessionData.xml"), store);
  // Added after the damage, so add too has to cope with a store that holds an unreadable record.
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(add(makeFile(QStringLiteral("good-%1.bin").arg(i), 4000 + i, unique())).status, 0);

  const CtlResult r = ctl(QStringLiteral("run"));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.contains(QStringLiteral("换行符或空字符"))) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("任务记录无法读取，跳过：类型不匹配 错误 13"))) << r.out.toStdString();
  // Five tasks in all: the three good ones are registered, and the line-end name and the
  // unreadable record make up the 2. The bad ones still turn the exit status to 1.
  EXPECT_TRUE(r.err.contains(QStringLiteral("3 registered, 2 not"))) << r.err.toStdString();
  EXPECT_EQ(files().size(), 3);
  // Both bad tasks are still there for the user to see.
  EXPECT_EQ(local(QStringLiteral("list")).out.count(QStringLiteral("\t\t>")), 2);
}

TEST_F(CliHardeningTest, AStoreHeldByAnotherProcessIsAnErrorNotAnEmptyList) {
  ASSERT_EQ(add(makeFile(QStringLiteral("waiting.bin"), 3000, unique())).status, 0);
  // Another process inside a store operation that does not end.
  const QByteArray lockPath = QFile::encodeName(storePath() + QStringLiteral(".lock"));
  // The lock is taken on the separate .lock file, not on the store. flock belongs to the open
  // file, so a child that opens the same path competes for it, and O_CLOEXEC keeps this descriptor
  // out of the children.
  const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // Started on another thread so that list and run wait for the lock at the same time instead of
  // one after the other.
  auto list = std::async(std::launch::async, [this] { return local(QStringLiteral("list")); });
  const CtlResult run = ctl(QStringLiteral("run"));
  // Both results are in before the lock is released; otherwise list could get the store after all
  // and succeed.
  const CtlResult listed = list.get();
  ::flock(fd, LOCK_UN);
  ::close(fd);
  for (const CtlResult& r : {listed, run}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("the task list cannot be read: 拒绝的权限"))) << r.err.toStdString();
  }
  // A run that could not read its tasks must not have sent anything.
  EXPECT_TRUE(registrations().isEmpty());
  EXPECT_EQ(local(QStringLiteral("list")).out.count(QStringLiteral("\t\t>")), 1);  // nothing lost
}

TEST_F(CliHardeningTest, ARemoveWhileAnotherProcessHoldsTheStoreSaysItIsBusy) {
  const QString path = makeFile(QStringLiteral("busy.bin"), 3000, unique());
  ASSERT_EQ(add(path).status, 0);
  const QByteArray lockPath = QFile::encodeName(storePath() + QStringLiteral(".lock"));
  const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // The tag is that of a task that is stored, so an answer of "no stored task" would be false; the
  // command has to say that the list is in use.
  const CtlResult removed = local(QStringLiteral("remove"), {SubM::GetFileTag(path)});
  ::flock(fd, LOCK_UN);
  ::close(fd);
  EXPECT_EQ(removed.status, 1);
  EXPECT_FALSE(removed.err.contains(QStringLiteral("no stored task"))) << removed.err.toStdString();
  EXPECT_TRUE(removed.err.contains(QStringLiteral("任务列表正被另一个程序使用"))) << removed.err.toStdString();
  EXPECT_EQ(local(QStringLiteral("list")).out.count(QStringLiteral("\t\t>")), 1);  // still there
}

TEST_F(CliHardeningTest, TwoRunsAtOnceRegisterEachFileOnce) {
  QSet<QString> tags;
  for (int i = 0; i < 8; ++i) {
    // 4 << 20 is 4194304 bytes per file, eight files in all, which gives the two runs time to
    // overlap.
    const QString path = makeFile(QStringLiteral("both-%1.bin").arg(i), 4 << 20, unique());
    ASSERT_EQ(add(path).status, 0);
    tags << SubM::GetFileTag(path);
  }
  auto one = startRun();
  auto two = startRun();
  ASSERT_TRUE(one->waitForFinished(120000));
  ASSERT_TRUE(two->waitForFinished(120000));
  int finished = 0;
  for (QProcess* p : {one.get(), two.get()}) {
    const QString err = QString::fromUtf8(p->readAllStandardError());
    // The outcome depends on timing. A run that meets the other at work fails with the message
    // below; one that starts after the other is done may end with 0. So one or two may finish, but
    // not none.
    if (p->exitCode() == 0) ++finished;
    else EXPECT_TRUE(err.contains(QStringLiteral("另一个程序正在运行这个任务列表的上传任务"))) << err.toStdString();
  }
  EXPECT_GE(finished, 1);
  const QJsonArray reqs = registrations();
  EXPECT_EQ(reqs.size(), 8);
  // Eight requests and eight different tags together mean one registration for each file; the
  // count alone would not show a file sent twice and another left out.
  QSet<QString> registered;
  for (const auto& f : files()) registered << f.toObject()[QStringLiteral("FileETag")].toString();
  EXPECT_EQ(registered, tags);
  EXPECT_EQ(local(QStringLiteral("list")).out, QString());
}

TEST_F(CliHardeningTest, AKilledRunIsResumedWithoutTheSameNameQuestion) {
  // 268435456 bytes, large enough that the kill can land between the first byte on the server and
  // the last.
  constexpr qint64 kSize = qint64(256) << 20;
  const QString path = makeFile(QStringLiteral("killed.bin"), kSize, unique(), true);
  ASSERT_EQ(add(path).status, 0);
  auto run = startRun();
  // Killed once a part of the file is on the server.
  const QString remote = uploaded(QStringLiteral("killed.bin"));
  // A new QFileInfo at each look, because one object caches the size. While the file does not
  // exist its size is 0, so the wait goes on.
  killOnce(*run, [&] { return QFileInfo(remote).size() > 0; });
  if (HasFatalFailure()) return;
  const qint64 partial = QFileInfo(remote).size();
  ASSERT_GT(partial, 0);
  // If the whole file had arrived there would be nothing left to resume, and the test would prove
  // nothing.
  ASSERT_LT(partial, kSize);

  // Without a terminal and with the default answer: this task sent that part, so it resumes.
  const CtlResult again = ctl(QStringLiteral("run"));
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_FALSE(again.err.contains(kSameName)) << again.err.toStdString();
  // Comparing the bytes shows that the second run continued at the right place, without a gap or a
  // repeated piece.
  EXPECT_EQ(TasksKit::fileBytes(remote), TasksKit::fileBytes(path));
  EXPECT_EQ(files().size(), 1);
}

// A run over many small files holds back the removals of the registered ones for a moment; killed
// meanwhile, the next run finds those tasks again and removes them without a second registration.
// (A registration the kill cut off before its answer arrived is sent again: the run cannot know
// the service took it.)
TEST_F(CliHardeningTest, ARunKilledBeforeItsRemovalsReachedTheFileRegistersNothingTwice) {
  constexpr int kFiles = 16;
  QSet<QString> tags;
  for (int i = 0; i < kFiles; ++i) {
    const QString path = makeFile(QStringLiteral("small-%1.bin").arg(i), 64 << 10, unique());
    ASSERT_EQ(add(path).status, 0);
    tags << SubM::GetFileTag(path);
  }
  auto run = startRun();
  // Four of sixteen registrations: some tasks are done and others are still to come when the kill
  // lands.
  killOnce(*run, [&] { return registrations().size() >= 4; });
  if (HasFatalFailure()) return;
  // Tags whose record already says registered at the moment of the kill. They have to be collected
  // before the second run, which removes the records.
  QSet<QString> noted;
  for (const QString& tag : tags) {
    if (TaskRecord::load(tag).registered()) noted << tag;
  }
  // Printed only, not checked, as how far the first run got differs each time.
  const int listed = int(local(QStringLiteral("list")).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
  std::cout << noted.size() << " noted as registered when killed, " << listed << " of " << kFiles << " still listed"
            << std::endl;

  const CtlResult again = ctl(QStringLiteral("run"));
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  // Counts the accepted registrations per tag over both runs; requests with another answer than OK
  // are left out.
  QMap<QString, int> accepted;
  for (const auto& r : registrations()) {
    const QJsonObject request = r.toObject();
    if (request[QStringLiteral("answer")].toString() != QLatin1String("OK")) continue;
    for (const QString& tag : tags) {
      if (request[QStringLiteral("body")].toString().contains(QStringLiteral("FileETag=") + tag)) ++accepted[tag];
    }
  }
  for (const QString& tag : tags) {
    SCOPED_TRACE(tag.toStdString() + (noted.contains(tag) ? " (noted)" : ""));
    EXPECT_GE(accepted.value(tag), 1) << again.err.toStdString();
    // A noted task may not be sent again, so its count is exactly 1. A task that was not noted may
    // reach 2: once before the kill and once in the second run.
    if (noted.contains(tag)) { EXPECT_EQ(accepted.value(tag), 1) << again.err.toStdString(); }
  }
  QSet<QString> stored;
  for (const auto& f : files()) stored << f.toObject()[QStringLiteral("FileETag")].toString();
  EXPECT_EQ(stored, tags);
  EXPECT_EQ(local(QStringLiteral("list")).out, QString()) << again.err.toStdString();
  // Each task's record file has to go along with the task, or leftovers would pile up beside the
  // store.
  EXPECT_TRUE(QDir(folder->file(QStringLiteral("MessionData.xml.records"))).entryList(QDir::Files).isEmpty());
}

TEST_F(CliHardeningTest, ARunKilledWhileItsRegistrationsAnswerIsOnTheWayRegistersOnce) {
  const QString path = makeFile(QStringLiteral("answer-lost.bin"), 20000, unique());
  ASSERT_EQ(add(path).status, 0);
  const QString tag = SubM::GetFileTag(path);
  // The service registers the file at once and keeps its answer back.
  TasksKit::uploadControl({{QStringLiteral("user"), user}, {QStringLiteral("hold"), 60}});
  auto run = startRun();
  // The request shows up at the service while the run is still waiting for the reply, so the kill
  // falls between the two.
  killOnce(*run, [&] { return !registrations().isEmpty(); });
  if (HasFatalFailure()) return;
  ASSERT_EQ(files().size(), 1);
  // Lifted before the second run, so that its own requests are answered at once.
  TasksKit::uploadControl({{QStringLiteral("user"), user}, {QStringLiteral("hold"), 0}});

  const CtlResult again = ctl(QStringLiteral("run"));
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_TRUE(again.out.contains(QStringLiteral("文件已经登记，删除任务。"))) << again.out.toStdString();
  // Still one request: the second run learned that the file was registered and dropped the task
  // without sending it again.
  EXPECT_EQ(registrations().size(), 1);
  EXPECT_EQ(files().size(), 1);
  EXPECT_EQ(files().first().toObject()[QStringLiteral("FileETag")].toString(), tag);
  EXPECT_EQ(local(QStringLiteral("list")).out, QString());
}

TEST_F(CliHardeningTest, ControlCharactersFromTheServiceAreShownEscaped) {
  const QString path = makeFile(QStringLiteral("escape.bin"), 3000, unique());
  ASSERT_EQ(add(path).status, 0);
  // The reply holds ESC and BEL sequences that would set a terminal's title and clear its screen,
  // and a CR that would return to the start of the line.
  TasksKit::uploadControl({{QStringLiteral("tag"), SubM::GetFileTag(path)},
                           {QStringLiteral("reply"), QStringLiteral("Fail:\x1b]0;owned\x07\x1b[2J坏\rX")}});
  const CtlResult r = ctl(QStringLiteral("run"));
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(r.out.contains(QChar(0x1b)));
  EXPECT_FALSE(r.out.contains(QChar(0x07)));
  // Each control byte comes out as four visible characters, such as \x1b for ESC, while the
  // Chinese character passes unchanged.
  EXPECT_TRUE(r.out.contains(QStringLiteral("\\x1b]0;owned\\x07\\x1b[2J坏\\x0dX"))) << r.out.toStdString();
}

}  // namespace

namespace {

// Permission bits as stat gives them.
unsigned statMode(const QString& path) {
  // The struct keyword is needed because stat is also the name of the function called below.
  struct ::stat st {};
  // A failed stat gives all bits, so the caller's check fails: 07777 & ~0600 leaves 07177, not 0.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 07777;
  return st.st_mode & 07777;
}

TEST_F(CliHardeningTest, WhatTheClientCreatesHasItsOwnModesWhateverTheUmask) {
  // A fresh program folder and Windows folder, so the first add installs the digest server.
  const QString program = folder->file(QStringLiteral("program"));
  QDir().mkpath(program);
  // Run from a copy, so that the files it writes beside itself land in the test folder and not in
  // the build tree.
  for (const char* name : {"veltroctl", "veltroctl-commands.so", "Digestor.dll", "regsvr32"}) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRO_PROGRAM_DIR "/") + QString::fromLatin1(name),
                            program + QLatin1Char('/') + QString::fromLatin1(name)));
  }
  const QString windows = folder->file(QStringLiteral("windows"));
  const QString config = folder->file(QStringLiteral("umask-config"));
  const QString path = makeFile(QStringLiteral("modes.bin"), 3000, unique());
  QProcessEnvironment e = env();
  e.insert(QStringLiteral("VELTRO_WINDIR"), windows);
  e.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  QProcess p;
  p.setProcessEnvironment(e);
  // A umask of 0 takes no bits away, so the modes seen later are those the program asked for. It
  // is set just before the start and put back before the assertions, since a failing ASSERT
  // returns at once and would leave it at 0 for later tests.
  const mode_t previous = ::umask(0);  // the child inherits it
  // This single call has to create everything in the table below, as each path there is asserted
  // to exist.
  p.start(program + QStringLiteral("/veltroctl"),
          {QStringLiteral("add"), path, QStringLiteral("--ptype"), QStringLiteral("1"), QStringLiteral("--mtype"),
           QStringLiteral("101"), QStringLiteral("--mode"), QStringLiteral("locked"),
           QStringLiteral("--lock-password-stdin"), QStringLiteral("--desc"), QStringLiteral("d"),
           QStringLiteral("--user"), user, QStringLiteral("--remember")});
  p.write("lock-word\n");
  p.closeWriteChannel();
  const bool finished = p.waitForFinished(120000);
  ::umask(previous);
  ASSERT_TRUE(finished);
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

  struct Case {
    QString path;
    unsigned most;  // no bit beyond these
  };
  const Case cases[] = {
      {windows + QStringLiteral("/system32"), 0755},
      {windows + QStringLiteral("/system32/Digestor.dll"), 0755},
      {program + QStringLiteral("/MessionData.xml"), 0600},
      {program + QStringLiteral("/userdata.bdb"), 0600},
      {program + QStringLiteral("/veltroset.ini"), 0644},
      {config + QStringLiteral("/VELTRO"), 0700},
      {config + QStringLiteral("/VELTRO/protect.key"), 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    ASSERT_TRUE(QFileInfo::exists(c.path));
    // Only extra bits count. Against 0644, a file with 0600 leaves 0 and passes, while 0664 leaves
    // 0020 and fails.
    EXPECT_EQ(statMode(c.path) & ~c.most, 0u) << std::oct << statMode(c.path);
  }
}

}  // namespace

namespace {

TEST_F(CliHardeningTest, ALoginThatCannotRememberSaysSo) {
  // Something in the way of the credentials file: a folder of that name.
  ASSERT_TRUE(QDir().mkpath(folder->file(QStringLiteral("userdata.bdb"))));
  // The login itself works, so the status stays 0 and the failed save is only a warning on stderr.
  const CtlResult r = ctl(QStringLiteral("login"), {QStringLiteral("--remember")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("无法保存登录信息（userdata.bdb），下次登录时需要重新输入密码。")))
      << r.err.toStdString();
}

}  // namespace

namespace {

TEST_F(CliHardeningTest, AStoreWithoutReadPermissionIsReportedNotMovedAside) {
  // A program folder anyone may use, with a store only its owner may read; veltroctl runs as
  // another user (as root, through setpriv; otherwise the store loses its read bit). That user
  // must reach both the folder and the program copy, wherever the build tree lies.
  const SharedStage stage;
  ASSERT_FALSE(stage.path().isEmpty());
  ASSERT_TRUE(stage.copyPrograms(QStringLiteral("bin"),
                                 {QStringLiteral("veltroctl"), QStringLiteral("veltroctl-commands.so")}));
  const QString program = stage.file(QStringLiteral("shared-program"));
  ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/config")));
  for (const QString& f : {program, program + QStringLiteral("/config")})
    ::chmod(QFile::encodeName(f).constData(), 0777);
  QFile store(program + QStringLiteral("/MessionData.xml"));
  ASSERT_TRUE(store.open(QIODevice::WriteOnly));
  // A valid store, so that a failure can come only from the permissions and not from the content.
  const QByteArray bytes = MessionStore::templateBytes();
  store.write(bytes);
  store.close();
  // Root reads files whatever their mode, so taking the read bit away would have no effect; root
  // has to switch to another user instead. An ordinary user is denied by mode 0200 on its own
  // file.
  const bool root = ::geteuid() == 0;
  ::chmod(QFile::encodeName(store.fileName()).constData(), root ? 0600 : 0200);

  QProcessEnvironment e = env();
  // Both variables point to a folder open to everyone, because the other user may not be able to
  // use the home of the one running the test.
  e.insert(QStringLiteral("XDG_CONFIG_HOME"), program + QStringLiteral("/config"));
  e.insert(QStringLiteral("HOME"), program + QStringLiteral("/config"));
  QStringList command = {stage.file(QStringLiteral("bin/veltroctl")), QStringLiteral("--folder"), program,
                         QStringLiteral("list")};
  // setpriv takes its own options first and then the command to run, so the list is put in front.
  if (root)
    command = QStringList{QStringLiteral("--reuid"), QStringLiteral("65534"), QStringLiteral("--regid"),
                          QStringLiteral("65534"), QStringLiteral("--clear-groups")} +
              command;
  QProcess p;
  p.setProcessEnvironment(e);
  // start takes the arguments by reference, so it sees the list without its first entry, whichever
  // argument is evaluated first.
  p.start(root ? QStringLiteral("setpriv") : command.takeFirst(), command);
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("拒绝的权限"))) << err.toStdString();
  // The store is where it was, whole; nothing was moved aside as damaged.
  EXPECT_EQ(QDir(program).entryList({QStringLiteral("MessionData.xml.broken-*")}, QDir::Files), QStringList());
  ::chmod(QFile::encodeName(store.fileName()).constData(), 0600);
  // Readable again only after the chmod above; with mode 0200 an ordinary user could not open it
  // here either.
  QFile kept(store.fileName());
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), bytes);
}

}  // namespace
