/*
 * Checks how the upload account is read from a service reply: a "Success:" prefix, then an
 * encrypted text of host, port, user and password separated by "$". Each case gives a reply and
 * either the expected fields or no account at all.
 */
#include <gtest/gtest.h>

#include "client/tasks/UpQuerer.h"
#include "client/state/Encrypt_.h"

namespace {

TEST(UploadSettings, ReadsTheScrambledAccount) {
  struct Case {
    QString reply;
    bool ok;
    QString host;
    quint16 port;
    QString user;
    QString password;
  };
  // Encrypts the fields with the client's own routine, so the cases stay readable while the parser
  // has to undo the encryption.
  auto success = [](const char* fields) {
    return QStringLiteral("Success:") + Encrypt_::Encrypt(QLatin1String(fields));
  };
  // Spaces around the port are accepted, an empty password still counts as the fourth field and a
  // fifth is ignored. Ports 0, 70000 and -21 are refused, and the prefix is case-sensitive.
  const Case cases[] = {
      {success("ftp.example$21$alice$s3cret"), true, "ftp.example", 21, "alice", "s3cret"},
      {success("127.0.0.1$40000$bob$pw$extra"), true, "127.0.0.1", 40000, "bob", "pw"},  // above 16 signed bits
      {success("h$ 2121 $u$"), true, "h", 2121, "u", ""},
      {success("h$21$u"), false, {}, 0, {}, {}},  // three fields
      {success("h$port$u$p"), false, {}, 0, {}, {}},
      {success("h$0$u$p"), false, {}, 0, {}, {}},
      {success("h$70000$u$p"), false, {}, 0, {}, {}},
      {success("h$-21$u$p"), false, {}, 0, {}, {}},
      {QStringLiteral("Fail:") + Encrypt_::Encrypt(QStringLiteral("h$21$u$p")), false, {}, 0, {}, {}},
      {QStringLiteral("success:") + Encrypt_::Encrypt(QStringLiteral("h$21$u$p")), false, {}, 0, {}, {}},
      {QStringLiteral("Success"), false, {}, 0, {}, {}},  // no ":"
      {QString(), false, {}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.toStdString());
    const auto account = UpQuerer::parseUploadSettings(c.reply);
    ASSERT_EQ(account.has_value(), c.ok);
    if (!account) continue;
    EXPECT_EQ(account->ServerIP, c.host);
    EXPECT_EQ(account->ServerPort, c.port);
    EXPECT_EQ(account->User, c.user);
    EXPECT_EQ(account->PassWord, c.password);
  }
}

}  // namespace
