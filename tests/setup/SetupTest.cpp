// The setup launcher: which file of its folder it starts, and the message when there is none.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "setup/SetupLauncher.h"
#include "tests/support/TestFolder.h"
#include "tests/update/MessageBoxCatcher.h"
#include "tests/update/Waits.h"

namespace {

// Upper bound for the launcher to end and, separately, for the client's record to appear.
constexpr int kWaitMs = 20000;

// A stand-in client that notes its own name and arguments.
void writeClient(const TestFolder& folder, const QString& name) {
  // The script appends to started.txt beside itself, so a second client started by mistake would
  // add a line and break the exact comparison.
  folder.write(name, "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"$(dirname \"$0\")/started.txt\"\n");
  QFile(folder.file(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

struct Case {
  const char* what;
  QStringList clients;  // stand-in clients
  QStringList others;   // files that are no client ("name/" makes a folder)
  const char* started;  // the record the started client leaves
};

TEST(SetupLauncher, StartsTheFirstClientWithReinstall) {
  // Name order ignores case: after the common "veltro" the dot sorts before the 2, so veltro.exe
  // wins, whereas a case-sensitive order would put the capital V of Veltro2.EXE first. The second
  // case offers a wrong ending and a folder beside the one real match. In the third, a shell would
  // cut the name at the semicolon and expand $(id); the record must show the name whole.
  const Case cases[] = {
      {"two clients: name order",
       {QStringLiteral("Veltro2.EXE"), QStringLiteral("veltro.exe")},
       {},
       "veltro.exe reinstall\n"},
      {"only the first six letters count",
       {QStringLiteral("Veltro_Setup.exe")},
       {QStringLiteral("veltro.exe.bak"), QStringLiteral("veltro.exe/")},
       "Veltro_Setup.exe reinstall\n"},
      {"no shell between",
       {QStringLiteral("veltro; touch injected $(id).exe")},
       {},
       "veltro; touch injected $(id).exe reinstall\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    for (const QString& name : c.clients) writeClient(folder, name);
    for (const QString& name : c.others) {
      if (name.endsWith(QLatin1Char('/'))) {
        QDir().mkpath(folder.file(name));
      } else {
        folder.write(name, "no program");
      }
    }
    // The launcher looks in the folder it stands in, so it is copied beside the clients. Its own
    // name does not begin with veltro and so is no candidate.
    const QString program = folder.file(QStringLiteral("setup.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRO_PROGRAM_DIR "/setup.exe"), program));
    // No display: finding and starting the client needs none.
    QProcess setup;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    setup.setProcessEnvironment(environment);
    setup.start(program, {});
    ASSERT_TRUE(setup.waitForFinished(kWaitMs));
    EXPECT_EQ(setup.exitCode(), 0);
    // The launcher does not wait for the client it starts, so its exit can come before the record
    // is written.
    ASSERT_TRUE(Waits::forFile(folder.file(QStringLiteral("started.txt")), kWaitMs));
    EXPECT_EQ(folder.read(QStringLiteral("started.txt")), QByteArray(c.started));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("injected"))));
  }
}

TEST(SetupLauncher, NoClientSaysSo) {
  // Near misses: an ending after .exe, a folder, veltro not at the start of the name, and a name
  // one letter short.
  const QStringList layouts[] = {
      {},
      {QStringLiteral("veltro.exe.bak"), QStringLiteral("veltro.exe/"), QStringLiteral("myveltro.exe"),
       QStringLiteral("veltr.exe")},
  };
  for (const QStringList& others : layouts) {
    TestFolder folder;
    for (const QString& name : others) {
      if (name.endsWith(QLatin1Char('/'))) {
        QDir().mkpath(folder.file(name));
      } else {
        // Unlike the extra files of the test above, these can be run, so a wrong pick would leave
        // started.txt behind.
        writeClient(folder, name);
      }
    }
    EXPECT_EQ(SetupLauncher::findClient(folder.path()), QString());
    // In place before startClient(), so the count of one below also proves that startClient()
    // shows no box itself and leaves the message to sayNoClient().
    MessageBoxCatcher boxes;
    EXPECT_FALSE(SetupLauncher::startClient(folder.path()));
    SetupLauncher::sayNoClient();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.text(), QStringLiteral("没有找到相关文件，请重新下载。"));
    EXPECT_EQ(boxes.title(), SetupLauncher::kTitle);
    EXPECT_EQ(boxes.icon(), QMessageBox::NoIcon);
    EXPECT_EQ(boxes.buttonText(), QStringLiteral("确定"));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("started.txt"))));
  }
}

}  // namespace
