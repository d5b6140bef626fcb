#include <gtest/gtest.h>

#include "client/state/Variable.h"
#include "tests/support/TestFolder.h"

namespace {

// Secrets that overlap in a message, or one inside another (a typed password inside its own
// digest, say), must not leave any part of either in the log.
TEST(LogSecrets, OverlappingAndNestedSecretsAreHiddenWhole) {
  TestFolder folder;
  const QString digest = QStringLiteral("9c1e7a4d3b2f8e60");
  const QString inside = digest.mid(4, 5);  // "7a4d3"
  const QString left = QStringLiteral("qrstuvwx");
  const QString right = QStringLiteral("uvwxyzAB");  // shares "uvwx" with left
  for (const QString& s : {digest, inside, left, right}) Variable::registerSecret(s);

  Variable::WriteLog(QStringLiteral("{Test.mask()} a=") + digest + QStringLiteral(" b=qrstuvwxyzAB c=") + inside +
                     QStringLiteral(" end"));
  const QString log = folder.logText();
  ASSERT_TRUE(log.contains(QStringLiteral("{Test.mask()} a=****** b=****** c=****** end"))) << log.toStdString();
  for (const QString& piece : {digest.left(4), digest.right(7), QStringLiteral("qrst"), QStringLiteral("yzAB")}) {
    EXPECT_FALSE(log.contains(piece)) << piece.toStdString();
  }
}

// The log's own wording never changes, whatever the user typed as a password: only values are
// masked. Each fixed text is written alone and with a value that holds the password; every
// password is registered (as the login does with a typed one) before its row.
TEST(LogSecrets, FixedTextsSurviveAnyPassword) {
  const QString fixedTexts[] = {
      QStringLiteral("{SubM.getUserInfo()} 读取用户信息失败."),
      QStringLiteral("{SubM.RefreshUserInfo()} 网络错误。"),
      QStringLiteral("{LoginSequence.run()} 等级一直为 0，放弃读取用户信息。"),
      QStringLiteral("{Credentials.read()} 保存的密码无法解开。"),
      QStringLiteral("{ftpCtrl.sendfile} 无法读取本地文件: "),
      QStringLiteral("{MessionStore.load()} 任务列表文件不存在，已新建："),
  };
  const QString passwords[] = {
      QStringLiteral("User"),
      QStringLiteral("SubM"),
      QStringLiteral("Info()}"),
      QStringLiteral("{Sub"),
      QStringLiteral("用户信息"),
      QStringLiteral("load"),
      QStringLiteral("ftpCtrl"),
      QStringLiteral("2.0.107"),
      QStringLiteral("实例句柄"),
      QStringLiteral("____"),
      QStringLiteral("file: "),
      QStringLiteral("%1%2"),
      QStringLiteral("{SubM.getUserInfo()} 读取用户信息失败."),
  };
  for (const QString& password : passwords) {
    Variable::registerSecret(password);
    for (const QString& fixed : fixedTexts) {
      SCOPED_TRACE((fixed + QStringLiteral(" × ") + password).toStdString());
      TestFolder folder;
      Variable::WriteLog(fixed, {});
      Variable::WriteLog(fixed + QStringLiteral("%1"), {QStringLiteral("<") + password + QStringLiteral(">")});
      const QString log = folder.logText();
      const QString tail = QStringLiteral("\r\n\t实例句柄：\t");
      EXPECT_TRUE(log.contains(QStringLiteral(" -> ") + fixed + tail)) << log.toStdString();
      EXPECT_TRUE(log.contains(QStringLiteral(" -> ") + fixed + QStringLiteral("<******>") + tail))
          << log.toStdString();
      EXPECT_EQ(log.count(QStringLiteral("\t版本：\t\t2.0.107\r\n___强力分割线")), 2) << log.toStdString();
    }
  }
}

// A password parameter in a value is a secret by its place, even when nothing registered it.
TEST(LogSecrets, PasswordParametersInValuesAreMasked) {
  TestFolder folder;
  Variable::WriteLog(QStringLiteral("{Test.values()} %1 | %2"),
                     {QStringLiteral("http://h/x?username=a&password=0f3c9e&pMode=1"), QStringLiteral("PASS=abc def")});
  EXPECT_TRUE(folder.logText().contains(
      QStringLiteral("{Test.values()} http://h/x?username=a&password=******&pMode=1 | PASS=****** def")))
      << folder.logText().toStdString();
}

}  // namespace
