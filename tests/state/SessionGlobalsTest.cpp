/*
 * Checks the process-wide state in Variable: the current user record, the service addresses and
 * the sound player. These outlive a single test, so each test sets the values it needs and puts
 * the globals back at its end.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "client/state/Variable.h"
#include "tests/support/TestFolder.h"

namespace {

TEST(SessionGlobals, ResetClearsTheRecordButNotTheOtherGlobals) {
  // The reference names the global record itself, so the reset is checked on the state the client
  // uses and not on a copy.
  Variable::UserInfo& u = Variable::CurUser;
  u.LoginName = QStringLiteral("demo");
  u.PassMD5 = QStringLiteral("0123456789abcdef");
  u.SpaceSize = QStringLiteral("1048576");
  u.Gold = 5;
  u.Diamond = 1.5;
  u.Level = 3;
  u.xExp = 2.0;
  // These get values other than their defaults, so that a reset reaching too far would show.
  Variable::uCount = 42;
  Variable::pMode = 1;
  Variable::BlockKeys = {QStringLiteral("bad")};
  Variable::ResetUserInfo(u);
  EXPECT_TRUE(u.LoginName.isEmpty());
  EXPECT_TRUE(u.PassMD5.isEmpty());
  EXPECT_TRUE(u.SpaceSize.isEmpty());
  EXPECT_EQ(u.Gold, 0);
  EXPECT_EQ(u.Diamond, 0.0);
  EXPECT_EQ(u.Level, 0);
  EXPECT_EQ(u.xExp, 0.0);
  EXPECT_EQ(Variable::uCount, 42);
  EXPECT_EQ(Variable::pMode, 1);
  EXPECT_EQ(Variable::BlockKeys.size(), 1);
  Variable::uCount = 0;
  Variable::pMode = 0;
  Variable::BlockKeys.clear();
}

TEST(SessionGlobals, ServiceAddresses) {
  const QByteArray saved = qgetenv("VELTRO_SITE_ROOT");
  // The variable overrides the configured address, so it has to be gone before the defaults can be
  // seen.
  qunsetenv("VELTRO_SITE_ROOT");
  Variable::setServiceAddresses(QString(), QString());
  EXPECT_EQ(Variable::SiteRoot(), QStringLiteral("http://www.veltro.example/"));
  EXPECT_EQ(Variable::ClientBase(), QStringLiteral("http://www.veltro.example/veltro/client/"));
  // The first address lacks its final slash and gets one. ClientBase() appends a path to the root,
  // so the slash is needed there.
  Variable::setServiceAddresses(QStringLiteral("http://files.example.org"), QStringLiteral("http://find.example.org/"));
  EXPECT_EQ(Variable::SiteRoot(), QStringLiteral("http://files.example.org/"));
  EXPECT_EQ(Variable::SearchRoot(), QStringLiteral("http://find.example.org/"));
  // The environment is read when the address is asked for: setting it after setServiceAddresses()
  // still takes effect.
  qputenv("VELTRO_SITE_ROOT", "http://127.0.0.1:8080/");
  EXPECT_EQ(Variable::ClientBase(), QStringLiteral("http://127.0.0.1:8080/veltro/client/")) << "the environment wins";
  Variable::setServiceAddresses(QString(), QString());
  if (saved.isEmpty()) qunsetenv("VELTRO_SITE_ROOT");
  else qputenv("VELTRO_SITE_ROOT", saved);
  EXPECT_EQ(Variable::AppVersion, QStringLiteral("2.0.107"));
}

TEST(SessionGlobals, PlayingAMissingSoundReturnsAtOnceWithoutCallingThePlayer) {
  // A static local can be used in the lambda without a capture.
  static int calls = 0;
  Variable::setSoundPlayer([](const QString&) { ++calls; });
  TestFolder folder;
  Variable::PlaySoundFile(folder.file(QStringLiteral("sound/ok.wav")));
  EXPECT_EQ(calls, 0);
  // The player here only counts its calls, so the file needs to exist but not to hold real sound.
  folder.write(QStringLiteral("sound/ok.wav"), "RIFF");
  Variable::PlaySoundFile(folder.file(QStringLiteral("sound/ok.wav")));
  EXPECT_EQ(calls, 1);
  Variable::setSoundPlayer(nullptr);
}

}  // namespace
