/*
 * Runs a staged copy of veltroctl as a child process from a program folder it cannot write, and
 * checks that its files go to the user's data folder instead. SetUp copies the programs, makes a
 * home, settles who may write where and notes the names in the program folder. The tests then go
 * through run, which gives each command the staged home, and look at exit codes, output and the
 * files below home().
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include "tests/support/SharedStage.h"
#include "tests/cli/VeltroctlFixture.h"

namespace {

// A program folder its user cannot write, as a package installs it: veltroctl keeps everything
// it writes in the user's data folder and leaves the program folder as it was. As root the
// commands run as another user (through setpriv) on a folder root owns; otherwise the folder
// loses its write bits.
class ReadOnlyFolderTest : public VeltroctlServiceTest {
 protected:
  // Serves as both user id and group id, and only when the tests run as root.
  static constexpr uid_t kOtherUser = 65534;

  void SetUp() override {
    VeltroctlServiceTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so without this check the
    // staging would go on regardless.
    if (HasFatalFailure()) return;
    ASSERT_FALSE(stage.path().isEmpty());
    ASSERT_TRUE(stage.copyPrograms(QStringLiteral("program"),
                                   {QStringLiteral("veltroctl"), QStringLiteral("veltroctl-commands.so"),
                                    QStringLiteral("Digestor.dll"), QStringLiteral("regsvr32")}));
    ASSERT_TRUE(QDir().mkpath(home()));
    if (root) {
      // The home goes to the user the commands run as, while the program folder stays with root.
      ASSERT_EQ(::chown(QFile::encodeName(home()).constData(), kOtherUser, kOtherUser), 0);
    } else {
      // Read and execute stay, so the programs can still be listed and started. Root is not held
      // back by write bits, hence the other branch.
      ASSERT_EQ(::chmod(QFile::encodeName(program()).constData(), 0555), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(home()).constData(), 0700), 0);
    // Taken after the staging is complete, as the list of names the program folder must still have
    // after the commands.
    programFiles = QDir(program()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QString program() const { return stage.file(QStringLiteral("program")); }
  QString home() const { return stage.file(QStringLiteral("home")); }
  // The default data location under HOME, which applies because run removes XDG_DATA_HOME.
  QString dataFolder() const { return home() + QStringLiteral("/.local/share/VELTRO/program"); }

  // Runs one veltroctl command to its end and returns its exit code with both outputs. A command
  // that crashed or was killed for taking too long gets -1, which no normal exit gives.
  CtlResult run(const QStringList& args, const QByteArray& input = {}) const {
    QProcessEnvironment e = env();
    e.insert(QStringLiteral("HOME"), home());
    // Without these the program falls back on its defaults under HOME, not on folders the base
    // fixture's environment may name.
    e.remove(QStringLiteral("XDG_CONFIG_HOME"));
    e.remove(QStringLiteral("XDG_DATA_HOME"));
    e.remove(QStringLiteral("VELTRO_WINDIR"));
    e.insert(QStringLiteral("XDG_DATA_DIRS"), stage.file(QStringLiteral("share")));
    QStringList command = QStringList{program() + QStringLiteral("/veltroctl")} + args;
    if (root) {
      // The other user must not keep root's supplementary groups, as one of them could still grant
      // write access.
      command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid"),   QString::number(kOtherUser),
                            QStringLiteral("--regid"), QString::number(kOtherUser), QStringLiteral("--clear-groups")} +
                command;
    }
    QProcess p;
    p.setProcessEnvironment(e);
    p.setWorkingDirectory(stage.path());
    // start takes the list by reference, so it sees it after takeFirst has removed the program
    // name, whichever argument is evaluated first.
    p.start(command.takeFirst(), command);
    if (!p.waitForStarted(10000)) return {};
    p.write(input);
    // A command that reads its input to the end would otherwise wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
      p.kill();
      p.waitForFinished(5000);
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  const bool root = ::geteuid() == 0;
  SharedStage stage;
  QStringList programFiles;
};

TEST_F(ReadOnlyFolderTest, InstallListAndAddWorkAndWriteOnlyIntoTheUsersDataFolder) {
  const CtlResult installed = run({QStringLiteral("install"), QStringLiteral("--accept")});
  ASSERT_EQ(installed.status, 0) << installed.err.toStdString();
  EXPECT_TRUE(installed.out.contains(QStringLiteral("installed into ") + dataFolder())) << installed.out.toStdString();
  for (const char* file : {"MessionData.xml", "sound/ok.wav", "sound/security.wav", "cache/ubb.mht"}) {
    EXPECT_TRUE(QFileInfo(dataFolder() + QLatin1Char('/') + QString::fromLatin1(file)).isFile()) << file;
  }

  CtlResult listed = run({QStringLiteral("list")});
  EXPECT_EQ(listed.status, 0) << listed.err.toStdString();

  // A file of the user's to add; the first add reaches the digest server the install put into
  // the user's own Windows folder.
  const QString file = stage.file(QStringLiteral("home/歌.mp3"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  QByteArray bytes(40000, '\0');
  for (char& b : bytes) b = char(QRandomGenerator::global()->generate());
  out.write(bytes);
  out.close();
  // The test made this file as root, so it is handed to the user who owns the home it lies in.
  if (root) { ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOtherUser, kOtherUser), 0); }
  const CtlResult added =
      run({QStringLiteral("add"), file, QStringLiteral("--ptype"), QStringLiteral("1"), QStringLiteral("--mtype"),
           QStringLiteral("101"), QStringLiteral("--desc"), QStringLiteral("d"), QStringLiteral("--user"), user});
  EXPECT_EQ(added.status, 0) << added.err.toStdString();
  // Listing is a new process, so the task shows up only if add stored it on disk.
  listed = run({QStringLiteral("list")});
  EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
  EXPECT_TRUE(listed.out.contains(QStringLiteral("歌.mp3"))) << listed.out.toStdString();

  // The install folder is as it was.
  EXPECT_EQ(QDir(program()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), programFiles);
}

TEST_F(ReadOnlyFolderTest, AnInstallStepThatFailsEndsNonZeroAndNamesTheFile) {
  // Something in the way of the editor page in the user's data folder.
  const CtlResult first = run({QStringLiteral("install"), QStringLiteral("--accept")});
  ASSERT_EQ(first.status, 0) << first.err.toStdString();
  const QString page = dataFolder() + QStringLiteral("/cache/ubb.mht");
  // The file has to go first, since a folder cannot be made where a file of that name exists.
  ASSERT_TRUE(QFile::remove(page));
  ASSERT_TRUE(QDir().mkpath(page + QStringLiteral("/inside")));
  const CtlResult second = run({QStringLiteral("install"), QStringLiteral("--accept")});
  EXPECT_EQ(second.status, 1);
  EXPECT_TRUE(second.err.contains(QStringLiteral("could not write ") + page)) << second.err.toStdString();
  EXPECT_FALSE(second.out.contains(QStringLiteral("installed into"))) << second.out.toStdString();
}

TEST_F(ReadOnlyFolderTest, WithThePackagesMenuEntryNoSecondOneIsWritten) {
  // run names this share folder in XDG_DATA_DIRS, so the entry looks like one a package installed.
  const QString packaged = stage.file(QStringLiteral("share/applications/veltro.desktop"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(packaged).absolutePath()));
  QFile entry(packaged);
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
  entry.write("[Desktop Entry]\nType=Application\nName=VELTRO\nExec=veltro %F\n");
  entry.close();
  const CtlResult installed = run({QStringLiteral("install"), QStringLiteral("--accept")});
  ASSERT_EQ(installed.status, 0) << installed.err.toStdString();
  // A folder that does not exist also lists as empty, so this holds whether or not the install
  // made it.
  EXPECT_EQ(QDir(home() + QStringLiteral("/.local/share/applications")).entryList(QDir::Files), QStringList());
  EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/Desktop/VELTRO网络存储专家.desktop")));
}

}  // namespace
