/*
 * Checks how a user name and password digest are written to userdata.bdb and read back. The file
 * holds one encrypted line: "BD", the name, "|" and the digest, which is sealed with a key kept
 * under the config folder. Tests either write through Credentials or place raw lines themselves,
 * then read the result. Pointing XDG_CONFIG_HOME elsewhere changes the key while the credentials
 * file stays where it is.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>

#include "client/state/Credentials.h"
#include "client/state/DataProtect.h"
#include "client/state/Encrypt_.h"
#include "platform/Cp936.h"
#include "tests/support/TestFolder.h"

namespace {

class CredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override { qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("config")).toUtf8()); }
  unsigned mode() const {
    // Zeroed first, so if stat fails the mode reads 0 and cannot pass for 0600. The mask drops the
    // file type bits.
    struct stat st {};
    ::stat(QFile::encodeName(Credentials::filePath()).constData(), &st);
    return st.st_mode & 0777;
  }
  TestFolder folder;
};

TEST_F(CredentialsTest, RoundTripStoresTheDigestProtectedInAPrivateFile) {
  const QString digest = QStringLiteral("4bb200d5df9662a1");
  ASSERT_TRUE(Credentials::write(QStringLiteral("demo"), digest));
  EXPECT_EQ(Credentials::filePath(), folder.file(QStringLiteral("userdata.bdb")));
  EXPECT_EQ(mode(), 0600u);
  const QByteArray bytes = folder.read(QStringLiteral("userdata.bdb"));
  ASSERT_TRUE(bytes.endsWith("\r\n"));
  // Exactly one line, whose ending is outside the encryption; that is why two bytes are chopped
  // before decrypting.
  EXPECT_EQ(bytes.count("\r\n"), 1);
  EXPECT_FALSE(bytes.contains(digest.toLatin1()));
  const QString line = Encrypt_::Decrypt(QString::fromLatin1(bytes.chopped(2)));
  // Under the outer encryption the name is plain text, and "dp1:" marks the digest as sealed.
  EXPECT_TRUE(line.startsWith(QStringLiteral("BDdemo|dp1:"))) << line.toStdString();

  const auto back = Credentials::read();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->userName, QStringLiteral("demo"));
  EXPECT_EQ(back->password, digest);
}

TEST_F(CredentialsTest, AnEarlierReadableFileBecomesPrivate) {
  folder.write(QStringLiteral("userdata.bdb"), "old\r\n");
  // Qt keeps permissions as hex digits for owner, user, group and other, so 0x6644 is mode 0644.
  // Writing must tighten a file that already exists, not only set the mode on a new one.
  ASSERT_TRUE(QFile::setPermissions(Credentials::filePath(), QFileDevice::Permissions(0x6644)));
  ASSERT_TRUE(Credentials::write(QStringLiteral("a"), QStringLiteral("0123456789abcdef")));
  EXPECT_EQ(mode(), 0600u);
}

// Without the "dp1:" mark the text after the bar is taken as the digest itself. The line is
// encoded in code page 936, so the Chinese name must survive that as well.
TEST_F(CredentialsTest, APlainLineFromAnEarlierVersionStillReads) {
  folder.write(QStringLiteral("userdata.bdb"),
               Cp936::encode(Encrypt_::Encrypt(QStringLiteral("BD张三|0123456789abcdef"))) + "\r\n");
  const auto back = Credentials::read();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->userName, QStringLiteral("张三"));
  EXPECT_EQ(back->password, QStringLiteral("0123456789abcdef"));
}

TEST_F(CredentialsTest, NamesReadBackAsTheLineSplits) {
  struct Case {
    const char* name;
    const char* user;  // what the user name box receives
    bool digestBack;   // the password box receives the digest
  };
  // For "a|b" the line is "BDa|b|" and then the sealed digest, so reading gives user "a" and
  // password "b". It still succeeds, because "b" carries no "dp1:" mark to be opened.
  const Case cases[] = {
      {"中文用户", "中文用户", true},
      {"with space", "with space", true},
      {"a|b", "a", false},  // the box gets the piece after the first "|", not the digest
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Credentials::write(QString::fromUtf8(c.name), QStringLiteral("fedcba9876543210")));
    const auto back = Credentials::read();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->userName, QString::fromUtf8(c.user));
    EXPECT_EQ(back->password == QStringLiteral("fedcba9876543210"), c.digestBack);
  }
}

TEST_F(CredentialsTest, UnreadableFilesFail) {
  EXPECT_FALSE(Credentials::read().has_value());  // missing
  // These fail at different stages: no content, no bar, a bar too early, a sealed part that is not
  // base64, and one that decodes to just three bytes.
  const QByteArray lines[] = {
      "",
      "\r\n",
      Cp936::encode(Encrypt_::Encrypt(QStringLiteral("BDno bar here"))) + "\r\n",
      Cp936::encode(Encrypt_::Encrypt(QStringLiteral("B|"))) + "\r\n",  // the bar is inside the marker
      Cp936::encode(Encrypt_::Encrypt(QStringLiteral("BDme|dp1:!!notbase64"))) + "\r\n",
      Cp936::encode(Encrypt_::Encrypt(QStringLiteral("BDme|dp1:QUJD"))) + "\r\n",  // too short to be sealed
  };
  for (const QByteArray& line : lines) {
    folder.write(QStringLiteral("userdata.bdb"), line);
    EXPECT_FALSE(Credentials::read().has_value()) << line.toStdString();
  }
}

TEST_F(CredentialsTest, AnotherUsersKeyCannotOpenTheDigest) {
  ASSERT_TRUE(Credentials::write(QStringLiteral("demo"), QStringLiteral("4bb200d5df9662a1")));
  qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("other-config")).toUtf8());
  // Same file, different key: the whole read fails, and no name comes back without its digest.
  EXPECT_FALSE(Credentials::read().has_value());
  qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("config")).toUtf8());
  // With the first key back the file opens, so the failed read left it as it was.
  EXPECT_TRUE(Credentials::read().has_value());
  EXPECT_TRUE(Credentials::remove());
  EXPECT_FALSE(QFile::exists(Credentials::filePath()));
  EXPECT_TRUE(Credentials::remove());  // nothing left to remove is fine
}

// A key file with unusable content must not block remembering for good: the old credentials are
// lost, but new ones can be written and read.
TEST_F(CredentialsTest, RememberedCredentialsUnderADamagedKeyAreUnreadableAndCanBeStoredAgain) {
  qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("damaged-config")).toUtf8());
  ASSERT_TRUE(Credentials::write(QStringLiteral("demo"), QStringLiteral("4bb200d5df9662a1")));
  // Another process (a fresh start) finds the key damaged.
  qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("damaged-config2")).toUtf8());
  // The credentials were sealed under the first config folder's key; this second folder starts
  // with a broken key file in its place.
  folder.write(QStringLiteral("damaged-config2/VELTRO/protect.key"), "garbage");
  EXPECT_FALSE(Credentials::read().has_value());
  // A new key was made: remembering works again instead of writing nothing.
  ASSERT_TRUE(Credentials::write(QStringLiteral("demo"), QStringLiteral("4bb200d5df9662a1")));
  EXPECT_EQ(Credentials::read()->password, QStringLiteral("4bb200d5df9662a1"));
  qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("config")).toUtf8());
}

}  // namespace
