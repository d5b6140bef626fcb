/*
 * Checks how a start reads veltroset.ini and the remembered login in userdata.bdb, and what it
 * does when either is unusable. Each load() returns a state with the two flags, the contents of
 * the login boxes and a damage mark, and it also sets Variable::pMode and the service addresses,
 * which belong to the whole process. The tests write the files into a temporary folder, load, and
 * compare; after damage they call recoverDamagedFiles() and load again. The fixture resets the
 * shared values so that one test's load cannot colour the next.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "client/session/StartupSettings.h"
#include "client/state/Credentials.h"
#include "client/state/Encrypt_.h"
#include "client/state/Variable.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TestFolder.h"

namespace {

class StartupSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("config")).toUtf8());
    // An address in the environment wins over the settings file, so one inherited from the shell
    // would make the address checks fail.
    qunsetenv("VELTRO_SITE_ROOT");
    qunsetenv("VELTRO_SEARCH_ROOT");
    Variable::setServiceAddresses({}, {});
    Variable::pMode = 0;
  }
  void TearDown() override { Variable::setServiceAddresses({}, {}); }
  TestFolder folder;
};

TEST_F(StartupSettingsTest, AFreshFolderGetsBothFlagsFalse) {
  const StartupSettings::State state = StartupSettings::load();
  EXPECT_FALSE(state.damaged);
  EXPECT_FALSE(state.autoMode);
  EXPECT_FALSE(state.rememberPass);
  // Compared byte for byte: CRLF line ends, no spaces around the equals sign, and the key spelled
  // RemberPassWord. Tidying that spelling in the writer fails here.
  EXPECT_EQ(folder.read(QStringLiteral("veltroset.ini")),
            QByteArray("[Default]\r\nAutoMode=False\r\nRemberPassWord=False\r\n"));
  EXPECT_EQ(Variable::pMode, 0);
  // The service addresses we add are read, never written.
  EXPECT_EQ(Variable::SiteRoot(), QStringLiteral("http://www.veltro.example/"));
}

TEST_F(StartupSettingsTest, RememberedCredentialsFillTheBoxes) {
  ASSERT_TRUE(Credentials::write(QStringLiteral("张三"), QStringLiteral("0123456789abcdef")));
  folder.write(QStringLiteral("veltroset.ini"), "[Default]\r\nAutoMode=True\r\nRemberPassWord=true\r\n");
  const StartupSettings::State state = StartupSettings::load();
  EXPECT_FALSE(state.damaged);
  EXPECT_TRUE(state.autoMode);
  EXPECT_TRUE(state.rememberPass);
  EXPECT_EQ(state.userName, QStringLiteral("张三"));
  // The box receives the stored digest, not a typed password. pMode 1 records that, so the digest
  // is not taken for plain text.
  EXPECT_EQ(state.passwordBox, QStringLiteral("0123456789abcdef"));
  EXPECT_EQ(Variable::pMode, 1);
}

TEST_F(StartupSettingsTest, RememberingOffLeavesTheCredentialsUnread) {
  // Reading this text as credentials would report damage, so an undamaged state shows that the
  // file was left alone.
  folder.write(QStringLiteral("userdata.bdb"), "not even scrambled\r\n");
  folder.write(QStringLiteral("veltroset.ini"), "[Default]\r\nAutoMode=False\r\nRemberPassWord=False\r\n");
  const StartupSettings::State state = StartupSettings::load();
  EXPECT_FALSE(state.damaged);
  EXPECT_TRUE(state.userName.isEmpty());
  EXPECT_EQ(Variable::pMode, 0);
}

TEST_F(StartupSettingsTest, DamagedFilesAreDetectedAndRemoved) {
  struct Case {
    const char* settings;
    const char* credentials;  // nullptr: no file
  };
  // Both texts are encrypted properly, so the fault lies inside: the first has no bar between name
  // and password, the second has one but junk in the password part. They are named variables
  // because the cases keep bare pointers into them.
  const QByteArray noBar = Encrypt_::Encrypt(QStringLiteral("BDnobar")).toLatin1() + "\r\n";
  const QByteArray sealedJunk = Encrypt_::Encrypt(QStringLiteral("BDme|dp1:AAAA")).toLatin1() + "\r\n";
  // The first two cases fail on a flag that is no boolean. The other four ask for remembered
  // credentials that are absent, malformed or empty.
  const Case cases[] = {
      {"[Default]\r\nAutoMode=False\r\nRemberPassWord=maybe\r\n", nullptr},
      {"[Default]\r\nAutoMode=sometimes\r\nRemberPassWord=False\r\n", nullptr},
      {"[Default]\r\nAutoMode=False\r\nRemberPassWord=True\r\n", nullptr},
      {"[Default]\r\nAutoMode=False\r\nRemberPassWord=True\r\n", noBar.constData()},
      {"[Default]\r\nAutoMode=False\r\nRemberPassWord=True\r\n", sealedJunk.constData()},
      {"[Default]\r\nAutoMode=False\r\nRemberPassWord=True\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    folder.write(QStringLiteral("veltroset.ini"), c.settings);
    // An empty string is not a null pointer: it writes an empty file, while nullptr makes sure
    // that there is none.
    if (c.credentials) folder.write(QStringLiteral("userdata.bdb"), c.credentials);
    else QFile::remove(folder.file(QStringLiteral("userdata.bdb")));
    const StartupSettings::State state = StartupSettings::load();
    EXPECT_TRUE(state.damaged);
    EXPECT_FALSE(state.problem.isEmpty());
    // load() reports the damage and this call removes the files. Both go, even if just one was
    // bad, so the next load starts from a fresh folder.
    StartupSettings::recoverDamagedFiles();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("veltroset.ini"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("userdata.bdb"))));
    EXPECT_FALSE(StartupSettings::load().damaged);  // the next start is clean
  }
}

TEST_F(StartupSettingsTest, ServiceAddressesComeFromTheSettingsUnlessTheEnvironmentSetsThem) {
  const QByteArray content =
      "[Service]\r\nSiteRoot = http://127.0.0.1:1/site\r\n[Default]\r\nAutoMode=False\r\nRemberPassWord=False\r\n";
  folder.write(QStringLiteral("veltroset.ini"), content);
  StartupSettings::load();
  // The settings give the address without its last slash and with spaces around the equals sign;
  // the loaded root has the slash added.
  EXPECT_EQ(Variable::SiteRoot(), QStringLiteral("http://127.0.0.1:1/site/"));
  EXPECT_EQ(Variable::SearchRoot(), QStringLiteral("http://search.veltro.example/"));
  EXPECT_EQ(folder.read(QStringLiteral("veltroset.ini")), content);  // no SearchRoot written
  // Set after load() and seen at once: the environment is consulted when the root is asked for,
  // not when the settings are read.
  qputenv("VELTRO_SITE_ROOT", "http://127.0.0.1:2/");
  EXPECT_EQ(Variable::SiteRoot(), QStringLiteral("http://127.0.0.1:2/"));
  qunsetenv("VELTRO_SITE_ROOT");
}

TEST(StartupBoolean, ReadsBooleansAsTheSettingsWriteThem) {
  // Case and outer spaces are ignored and numbers count, so -1 is true and 0 false. Anything else
  // gives nullopt rather than false, which lets load() tell a damaged flag from one that is off.
  const std::pair<const char*, std::optional<bool>> cases[] = {
      {"True", true}, {"False", false}, {"true", true},     {"FALSE", false},      {" True ", true},        {"1", true},
      {"0", false},   {"-1", true},     {"", std::nullopt}, {"yes", std::nullopt}, {"Truee", std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(StartupSettings::parseBoolean(QLatin1String(text)), expected) << text;
}

}  // namespace
