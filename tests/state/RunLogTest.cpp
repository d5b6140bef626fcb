/*
 * Checks the text file that Variable::WriteLog writes in the Log folder, one file a day. Each test
 * makes a TestFolder first, so the entries land there, and then reads the raw bytes back. The
 * tests fix the layout of an entry, its encoding, the masking of registered secrets, the
 * permissions, and what happens when the folder exists in another case or cannot be made.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "client/state/Variable.h"
#include "platform/Cp936.h"
#include "tests/support/TestFolder.h"

namespace {

QString todaysLogName() {
  const QDate d = QDate::currentDate();
  // Plain numbers are used without padding, so March gives 3 and not 03. The name is worked out
  // again at each call, so a test that runs across midnight would look for the wrong file.
  return QStringLiteral("Log/%1-%2-%3.log").arg(d.year()).arg(d.month()).arg(d.day());
}

TEST(RunLog, EntriesAreFiveCrLfLinesInCodePage936) {
  TestFolder folder;
  Variable::WriteLog(QStringLiteral("{SubM.getUserInfo()} 读取用户信息失败."));
  Variable::WriteLog(QStringLiteral("{SubM.RefreshUserInfo()} 网络错误。"));
  const QByteArray bytes = folder.read(todaysLogName());
  ASSERT_FALSE(bytes.isEmpty()) << "the log file is named by the date without leading zeros";
  EXPECT_TRUE(bytes.contains(Cp936::encode(QStringLiteral("读取用户信息失败."))));
  EXPECT_FALSE(bytes.contains(QStringLiteral("读取").toUtf8())) << "written in code page 936, not UTF-8";

  const QString text = Cp936::decode(bytes);
  ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
  // The last CR LF is taken off first, or the split would give an empty eleventh line.
  const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 10) << "two entries of five lines each";
  // Equal counts mean that no LF stands without its CR.
  EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n"))) << "every line ends in CR LF";
  const QString separator = QStringLiteral("___强力分割线") + QString(40, QLatin1Char('_'));
  // Three underscores, five characters and forty more underscores make 48.
  EXPECT_EQ(separator.size(), 48);
  for (int e = 0; e < 2; ++e) {
    const QStringList entry = lines.mid(e * 5, 5);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2} -> \\{SubM\\.")).match(entry[0]).hasMatch())
        << entry[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\t实例句柄：\t\\d+$")).match(entry[1]).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\t主线程ID：\t\\d+$")).match(entry[2]).hasMatch());
    EXPECT_EQ(entry[3], QStringLiteral("\t版本：\t\t2.0.107"));
    EXPECT_EQ(entry[4], separator);
  }
  EXPECT_TRUE(lines[5].endsWith(QStringLiteral("{SubM.RefreshUserInfo()} 网络错误。")));
}

TEST(RunLog, FindsAnExistingLogFolderWithOtherCase) {
  TestFolder folder;
  // The folder is made as "LOG" beforehand. If WriteLog made its own "Log" beside it, the read
  // from "LOG" below would come back empty.
  QDir().mkpath(folder.file(QStringLiteral("LOG")));
  Variable::WriteLog(QStringLiteral("x"));
  const QDate d = QDate::currentDate();
  EXPECT_FALSE(folder.read(QStringLiteral("LOG/%1-%2-%3.log").arg(d.year()).arg(d.month()).arg(d.day())).isEmpty());
}

TEST(RunLog, NeverFailsWhenTheFolderCannotBeMade) {
  TestFolder folder;
  // A plain file with the folder's name makes creating the folder impossible. The call must still
  // return, and must leave that file unchanged.
  folder.write(QStringLiteral("Log"), "a file where the folder should be");
  Variable::WriteLog(QStringLiteral("still returns"));
  EXPECT_EQ(folder.read(QStringLiteral("Log")), QByteArray("a file where the folder should be"));
}

TEST(RunLog, RegisteredSecretsNeverReachTheLog) {
  TestFolder folder;
  const QString digest = QStringLiteral("0123456789abcdef");
  Variable::registerSecret(digest);
  Variable::WriteLog(QStringLiteral("{SubM.Login()} url=server.asp?password=") + digest + QStringLiteral("&pMode=1"));
  const QByteArray bytes = folder.read(todaysLogName());
  EXPECT_FALSE(bytes.contains(digest.toLatin1()));
  // Masking stops at the end of the secret, so the parameter after it stays readable.
  EXPECT_TRUE(bytes.contains("&pMode=1"));
}

}  // namespace

namespace {

TEST(RunLog, LogFolderAndFilesArePrivateWhateverTheUmask) {
  TestFolder folder;
  // With a umask of 0 the system removes no permission bits, so the modes checked below must come
  // from the logging code itself. The umask belongs to the whole process and is put back before
  // the first assertion can end the test.
  const mode_t previous = ::umask(0);
  Variable::WriteLog(QStringLiteral("{SubM.getUserInfo()} 读取用户信息失败."));
  ::umask(previous);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder.file(QStringLiteral("Log"))).constData(), &st), 0);
  // The wider mask also takes in the set-user, set-group and sticky bits, none of which may be
  // set.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(QFile::encodeName(folder.file(todaysLogName())).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
