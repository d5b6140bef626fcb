/*
 * Runs the staged veltro.exe as a separate process and drives its real windows with xdotool,
 * checking what can be seen from outside: windows, exit codes, standard output, the stored count
 * and installed files. The tests follow a first start through acceptance, refusal, a second client
 * in the same folder, and starts that wait for an earlier client to end. The fixture owns the
 * processes started through startAt() and ends them before the base fixture is torn down. Waits
 * have a limit, so a hung client becomes a failure instead of a stuck run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "tests/startup/StartupFixture.h"

namespace {

// xdotool takes the title as a regular expression; the anchors keep longer titles from matching.
const QString kAgreementTitle = QStringLiteral("^VELTRO客户端使用协议$");
constexpr int kLimitMs = 20000;

// The staged client run from outside, as a user starts it, and driven through the X server.
class ClientProgramTest : public StartupTest {
 protected:
  // The clients run out of the test's folder, so they must be gone before the base fixture is torn
  // down. Waiting after kill() matters because kill() returns before the process has ended.
  void TearDown() override {
    for (auto& client : clients_) {
      if (client->state() != QProcess::NotRunning) {
        client->kill();
        client->waitForFinished();
      }
    }
    clients_.clear();
    StartupTest::TearDown();
  }

  // The returned reference stays valid when later starts enlarge clients_, since the vector moves
  // the pointers and not the processes. A failed start is an EXPECT because an ASSERT cannot be
  // used in a function that returns a value.
  QProcess& startAt(const QString& program, const QStringList& arguments = {}) {
    auto client = std::make_unique<QProcess>();
    client->setProcessEnvironment(environment());
    client->setWorkingDirectory(QFileInfo(program).absolutePath());
    client->start(program, arguments);
    EXPECT_TRUE(client->waitForStarted(kLimitMs)) << client->errorString().toStdString();
    clients_.push_back(std::move(client));
    return *clients_.back();
  }
  QProcess& start(const QStringList& arguments = {}) {
    return startAt(folder->file(QStringLiteral("veltro.exe")), arguments);
  }

  // xdotool's answer (its standard output), bounded; empty when it found nothing.
  static QString xdotool(const QStringList& arguments) {
    // The timeout command ends xdotool after 20 seconds while Qt waits 25, so a search that never
    // matches is ended by the command first and yields an empty answer.
    QProcess tool;
    tool.start(QStringLiteral("timeout"), QStringList{QStringLiteral("20"), QStringLiteral("xdotool")} + arguments);
    tool.waitForFinished(kLimitMs + 5000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
  }

  // The visible window of that process with a title matching the pattern; waits for it when
  // asked to.
  static QString windowOf(const QProcess& client, const QString& title, bool wait) {
    // With --sync the search blocks until a window matches, which suits a window that must appear.
    // To show that a window is absent, pass false, or the search waits out its whole limit. --all
    // demands that process and title both match, not just one of them.
    QStringList arguments{QStringLiteral("search")};
    if (wait) arguments << QStringLiteral("--sync");
    arguments << QStringLiteral("--all") << QStringLiteral("--onlyvisible") << QStringLiteral("--pid")
              << QString::number(client.processId()) << QStringLiteral("--name") << title;
    // xdotool prints one window id per line; the first is taken.
    return xdotool(arguments).section(QLatin1Char('\n'), 0, 0);
  }

  static void click(const QString& window, int x, int y) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")});
  }

  // Collects the output because the sentence may arrive in pieces. It gives up when the client
  // ends or stays silent for the limit, which starts anew with each piece read.
  static bool saysMainWindowOpened(QProcess& client) {
    QByteArray said;
    while (!said.contains("main window opened\n") && client.waitForReadyRead(kLimitMs))
      said += client.readAllStandardOutput();
    return said.contains("main window opened\n");
  }

 private:
  std::vector<std::unique_ptr<QProcess>> clients_;
};

TEST_F(ClientProgramTest, AFreshFolderShowsTheAgreementInstallsOnAcceptanceThenStartsStraightIntoTheMainWindow) {
  QProcess& first = start();
  const QString agreement = windowOf(first, kAgreementTitle, true);
  ASSERT_FALSE(agreement.isEmpty());
  // A point inside the accept button, which spans x 89 to 295 and y 348 to 380 in the window.
  click(agreement, 190, 364);
  ASSERT_TRUE(saysMainWindowOpened(first));
  EXPECT_EQ(storedCount(), QStringLiteral("1"));
  EXPECT_EQ(installedFiles().size(), 6) << installedFiles().join(u',').toStdString();
  // The registration runs beside the client and may finish after the main window is up, so it is
  // polled.
  EXPECT_TRUE(QTest::qWaitFor([&] { return digestServerRegistered(); }, kLimitMs));
  EXPECT_FALSE(windowOf(first, QStringLiteral("^btn_loginout$"), true).isEmpty());
  // Searched without waiting: the main window is already there, so an agreement still open would
  // be found at once.
  EXPECT_TRUE(windowOf(first, kAgreementTitle, false).isEmpty());
  // Ended without unlocking: the next start takes the stale lock over.
  first.kill();
  first.waitForFinished();

  QProcess& next = start();
  ASSERT_TRUE(saysMainWindowOpened(next));
  EXPECT_FALSE(windowOf(next, QStringLiteral("^btn_loginout$"), true).isEmpty());
  EXPECT_TRUE(windowOf(next, kAgreementTitle, false).isEmpty());
  EXPECT_EQ(next.state(), QProcess::Running);  // the main window goes on alone
  // A start that goes straight to the main window adds nothing; the count grows by acceptances.
  EXPECT_EQ(storedCount(), QStringLiteral("1"));
}

TEST_F(ClientProgramTest, ASecondClientOutOfTheSameFolderEndsAtOnceWithoutAWindow) {
  QProcess& first = start();
  // Once its window shows, the first client holds the folder. Starting the second any earlier
  // would leave open which of them wins.
  ASSERT_FALSE(windowOf(first, kAgreementTitle, true).isEmpty());
  QProcess& second = start();
  ASSERT_TRUE(second.waitForFinished(kLimitMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_FALSE(windowOf(first, kAgreementTitle, false).isEmpty());
  // Neither the unanswered agreement nor the second start has stored a count, which is different
  // from a stored 0.
  EXPECT_EQ(storedCount(), QStringLiteral("(none)"));
}

TEST_F(ClientProgramTest, AClientRestartedByTheRecoveryWaitsForTheOneBeforeItToEnd) {
  QProcess& first = start();
  ASSERT_FALSE(windowOf(first, kAgreementTitle, true).isEmpty());
  // The recovery starts its successor with the restart argument while it still runs.
  QProcess& restarted = start({QStringLiteral("--minimised")});
  // A client without the argument would end at once here. Passing costs the full 300 ms, as the
  // wait has to run out.
  EXPECT_FALSE(restarted.waitForFinished(300)) << "a restarted client must not give up at once";
  // A killed client gets no chance to unlock, so its successor must also get past the lock left
  // behind.
  first.kill();
  first.waitForFinished();
  const QString agreement = windowOf(restarted, kAgreementTitle, true);
  EXPECT_FALSE(agreement.isEmpty()) << "the restarted client takes the folder over once it is free";
  EXPECT_EQ(restarted.state(), QProcess::Running);
}

TEST_F(ClientProgramTest, AClientStartedWithReinstallWaitsForTheOneBeforeItToEnd) {
  QProcess& first = start();
  ASSERT_FALSE(windowOf(first, kAgreementTitle, true).isEmpty());
  // The updater starts the new client while the old one may still be ending; here it holds the
  // folder for two seconds more.
  QProcess& updated = start({QStringLiteral("reinstall")});
  EXPECT_FALSE(updated.waitForFinished(2000)) << "a client started with reinstall must not give up at once";
  first.kill();
  first.waitForFinished();
  EXPECT_FALSE(windowOf(updated, kAgreementTitle, true).isEmpty()) << "the reinstall goes on once the folder is free";
  EXPECT_EQ(updated.state(), QProcess::Running);
}

TEST_F(ClientProgramTest, AClientThatHandsOverToAnotherProgramEndsWith0) {
  // With the files installed and the agreement accepted, the start goes straight to making the
  // main window, the step where the hand-over happens.
  installBefore();
  // Started by hand because startAt() has no way to add a variable to the environment.
  QProcess client;
  QProcessEnvironment environment = this->environment();
  environment.insert(QStringLiteral("VELTRO_TEST_HAND_OVER"), QStringLiteral("1"));
  client.setProcessEnvironment(environment);
  client.setWorkingDirectory(folder->path());
  client.start(folder->file(QStringLiteral("veltro.exe")));
  ASSERT_TRUE(client.waitForFinished(kLimitMs));
  EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_FALSE(folder->logText().contains(QStringLiteral("主窗口无法打开")));
}

TEST_F(ClientProgramTest, RefusingEndsTheClientWithTheCountAt0) {
  // A count of 7 would normally open the main window. The argument brings the agreement up anyway,
  // and in capitals too.
  storeCount(QStringLiteral("7"));
  QProcess& client = start({QStringLiteral("REINSTALL")});
  const QString agreement = windowOf(client, kAgreementTitle, true);
  ASSERT_FALSE(agreement.isEmpty());
  // A point inside the refuse button, which spans x 325 to 531.
  click(agreement, 430, 364);
  ASSERT_TRUE(client.waitForFinished(kLimitMs));
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_EQ(storedCount(), QStringLiteral("0"));
  EXPECT_TRUE(installedFiles().isEmpty());
}

// The name contains "temp" (At-temp-ts), and that is enough for the folder to count as temporary.
TEST_F(ClientProgramTest, OutOfAFolderNamedAttemptsTheClientShowsTheUnpackMessageAndEnds) {
  const QString program = folder->file(QStringLiteral("Attempts"));
  ASSERT_TRUE(QDir().mkpath(program));
  ASSERT_TRUE(QFile::copy(folder->file(QStringLiteral("veltro.exe")), program + QStringLiteral("/veltro.exe")));
  QProcess& client = startAt(program + QStringLiteral("/veltro.exe"));
  const QString box = windowOf(client, QStringLiteral("^VELTRO$"), true);
  ASSERT_FALSE(box.isEmpty());
  // The key goes to the window with the focus, so xdotool focuses the box and waits for that
  // before it sends Return.
  xdotool(
      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box, QStringLiteral("key"), QStringLiteral("Return")});
  ASSERT_TRUE(client.waitForFinished(kLimitMs));
  // Unlike a refusal or a second client, which end with 0, this start counts as failed.
  EXPECT_EQ(client.exitCode(), 1);
  EXPECT_EQ(storedCount(), QStringLiteral("(none)"));
  // The check comes before anything is installed or written, so the folder still holds just the
  // program.
  EXPECT_TRUE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
              QStringList{QStringLiteral("veltro.exe")});
}

}  // namespace
