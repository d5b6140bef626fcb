/*
 * Runs the veltroctl program as a separate process against the development service and checks its
 * exit status, its output and the files it leaves in the test's folder. Each command that logs in
 * is a complete session, so state passes from one run to the next only through the settings and
 * credentials files. Results and banners go to standard output, failures to standard error. Status
 * 1 stands for a login or request that failed, and 2 for a command that could not start properly,
 * such as one with bad arguments or no password.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include "client/digest/Md5Encrypt.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/DevService.h"
#include "tests/support/Veltroctl.h"

namespace {

// What the login command prints, one banner to a line. The account command prints none of it.
const QString kBanners = QStringLiteral(
    "正在登录，请稍候....\n登录OK.\n读取设置，请稍候....\n正在读取用户信息，请稍候....\n"
    "正在下载头像，请稍候....\n正在检查更新，请稍候....\nOK\n");

class SessionCliTest : public SessionTest {
 protected:
  // Builds the child's environment from this process's own. VELTRO_PASSWORD is removed, because a
  // value set on the developer's machine would let a run succeed that should lack a password, and
  // the configuration folder lies inside the test's folder.
  QProcessEnvironment env(const QString& siteRoot = {}) const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("VELTRO_SITE_ROOT"), siteRoot.isEmpty() ? DevService::httpBase() : siteRoot);
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), folder->file(QStringLiteral("config")));
    e.remove(QStringLiteral("VELTRO_PASSWORD"));
    return e;
  }
  CtlResult ctl(QStringList args, const QByteArray& input = {}, const QProcessEnvironment& e = {}) const {
    // Prepending the path first and the option second leaves them in the order "--folder", path,
    // ahead of the command.
    args.prepend(folder->path());
    args.prepend(QStringLiteral("--folder"));
    // An empty environment stands for the default one, so tests pass their own only when they
    // change something.
    return runVeltroctl(args, input, e.isEmpty() ? env() : e);
  }
  // The text expected for the account made by makeCliAccount; the two have to change together.
  // 2048 MB of space shows as 2.00GB, 536870912 bytes used as 512.00MB, and the 1536 MB that
  // remain as 1.50GB.
  QString accountLines(const QString& name) const {
    return QStringLiteral("用户：") + name +
           QStringLiteral(
               "\n昵称：小红\n等级：23 级 侯爵\n金币：1500\n钻石：0.5\n空间：2.00GB\n已用：512.00MB\n"
               "剩余：1.50GB\n鸡蛋：8\n鲜花：9\n在线人数：321\n");
  }
  // SpaceSize is given in megabytes but FileSize in bytes, and as a string.
  void makeCliAccount() {
    makeAccount({{QStringLiteral("PetName"), QStringLiteral("小红")},
                 {QStringLiteral("Level"), 23},
                 {QStringLiteral("Gold"), 1500},
                 {QStringLiteral("Diamond"), 0.5},
                 {QStringLiteral("SpaceSize"), 2048},
                 {QStringLiteral("FileSize"), QStringLiteral("536870912")},
                 {QStringLiteral("Egg"), 8},
                 {QStringLiteral("Flower"), 9},
                 {QStringLiteral("uCount"), 321}});
  }
};

TEST_F(SessionCliTest, LoginRemembersAndTheNextRunUsesTheStoredDigest) {
  makeCliAccount();
  const CtlResult first = ctl({QStringLiteral("login"), QStringLiteral("--user"), user, QStringLiteral("--remember"),
                               QStringLiteral("--password-stdin")},
                              password.toUtf8() + "\n");
  ASSERT_EQ(first.status, 0) << first.err.toStdString();
  EXPECT_EQ(first.out, kBanners + accountLines(user));
  // AutoMode comes first here, while LoginSequenceTest finds RemberPassWord first. The comparison
  // is by bytes, so the order counts.
  EXPECT_EQ(folder->read(QStringLiteral("veltroset.ini")),
            QByteArray("[Default]\r\nAutoMode=True\r\nRemberPassWord=True\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder->file(QStringLiteral("userdata.bdb"))).constData(), &st), 0);
  // The mask drops the file type bits. What remains must be 0600, which lets only the owner read
  // or write the stored credentials.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const QString digest = Md5Encrypt::shared().Md5(password, 16);
  EXPECT_FALSE(folder->read(QStringLiteral("userdata.bdb")).contains(digest.toLatin1()));
  // The command closes its session before it ends, so the next run has to log in again.
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("Logout")), 1);

  // Neither user nor password is given: both come from the credentials file of the first run.
  const CtlResult second = ctl({QStringLiteral("account")});
  ASSERT_EQ(second.status, 0) << second.err.toStdString();
  EXPECT_EQ(second.out, accountLines(user));
  const QStringList logins = queriesOf(QStringLiteral("server.asp"), QStringLiteral("login"));
  ASSERT_EQ(logins.size(), 2);
  EXPECT_EQ(logins[1], QStringLiteral("action=login&username=") + user + QStringLiteral("&password=") + digest +
                           QStringLiteral("&pmode=1"));
  // Still remembered after a remembered login.
  EXPECT_EQ(folder->read(QStringLiteral("veltroset.ini")),
            QByteArray("[Default]\r\nAutoMode=True\r\nRemberPassWord=True\r\n"));
  // No password, digest or FTP password in the run log.
  EXPECT_FALSE(logText().contains(digest));
  EXPECT_FALSE(logText().contains(password));
}

TEST_F(SessionCliTest, AccountAsJson) {
  makeCliAccount();
  const CtlResult r = ctl({QStringLiteral("account"), QStringLiteral("--json"), QStringLiteral("--user"), user,
                           QStringLiteral("--password-stdin")},
                          password.toUtf8() + "\n");
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QJsonParseError error{};
  const QJsonObject account = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
  EXPECT_EQ(account.value(QStringLiteral("user")).toString(), user);
  EXPECT_EQ(account.value(QStringLiteral("level")).toInt(), 23);
  // The title is the part of the level line after the number, so it still begins with 级.
  EXPECT_EQ(account.value(QStringLiteral("title")).toString(), QStringLiteral("级 侯爵"));
  EXPECT_EQ(account.value(QStringLiteral("gold")).toInt(), 1500);
  EXPECT_EQ(account.value(QStringLiteral("diamonds")).toDouble(), 0.5);
  EXPECT_EQ(account.value(QStringLiteral("eggs")).toInt(), 8);
  EXPECT_EQ(account.value(QStringLiteral("flowers")).toInt(), 9);
  // 2048 × 1024 × 1024 bytes, one more than a signed 32-bit integer can hold, hence the comparison
  // as a double.
  EXPECT_EQ(account.value(QStringLiteral("space_bytes")).toDouble(), 2147483648.0);  // 2.00GB
  EXPECT_EQ(account.value(QStringLiteral("used_bytes")).toDouble(), 536870912.0);
  EXPECT_EQ(account.value(QStringLiteral("online")).toInt(), 321);
  QStringList lines;
  for (const QJsonValue& line : account.value(QStringLiteral("lines")).toArray()) lines << line.toString();
  // The JSON carries the same lines as the plain output, without line ends, so joining them and
  // adding the last one has to give the same text.
  EXPECT_EQ(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), accountLines(user));
}

TEST_F(SessionCliTest, PasswordFromTheEnvironmentAndForget) {
  QProcessEnvironment e = env();
  // Put back after env() removed it; with nothing on standard input, this is the only source of
  // the password.
  e.insert(QStringLiteral("VELTRO_PASSWORD"), password);
  const CtlResult r =
      ctl({QStringLiteral("account"), QStringLiteral("--user"), user, QStringLiteral("--forget")}, {}, e);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("用户：") + user + QLatin1Char('\n')));
  EXPECT_FALSE(r.out.contains(QStringLiteral("登录OK.")));  // account prints no banners
  EXPECT_EQ(folder->read(QStringLiteral("veltroset.ini")),
            QByteArray("[Default]\r\nAutoMode=False\r\nRemberPassWord=False\r\n"));
  EXPECT_FALSE(QFile::exists(folder->file(QStringLiteral("userdata.bdb"))));
}

TEST_F(SessionCliTest, RefusedAndFailedLogins) {
  const CtlResult refused =
      ctl({QStringLiteral("login"), QStringLiteral("--user"), user, QStringLiteral("--password-stdin")}, "wrong\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, QStringLiteral("正在登录，请稍候....\n"));
  EXPECT_TRUE(refused.err.contains(QStringLiteral("验证失败：用户名或密码错误。"))) << refused.err.toStdString();

  useClosedPort();
  const CtlResult offline =
      ctl({QStringLiteral("login"), QStringLiteral("--user"), user, QStringLiteral("--password-stdin")},
          password.toUtf8() + "\n", env(qEnvironmentVariable("VELTRO_SITE_ROOT")));
  EXPECT_EQ(offline.status, 1);
  EXPECT_TRUE(offline.err.contains(QStringLiteral("网络错误，请检查网络连接。"))) << offline.err.toStdString();

  // Neither failed login stored anything, so there is no user to fall back on and the command ends
  // before a login.
  const CtlResult nothingRemembered = ctl({QStringLiteral("account")});
  EXPECT_EQ(nothingRemembered.status, 2);
  EXPECT_TRUE(nothingRemembered.err.contains(QStringLiteral("no remembered credentials")));

  // A user without a password source: --password-stdin is missing and env() has removed the
  // variable.
  const CtlResult noPassword = ctl({QStringLiteral("login"), QStringLiteral("--user"), user});
  EXPECT_EQ(noPassword.status, 2);
}

TEST_F(SessionCliTest, ADamagedSettingsFileIsRecovered) {
  // The flag is neither True nor False, and the credentials file is unreadable as well. The given
  // user and password still work: the damage is reported on standard error, the settings are
  // rewritten as False and the bad credentials file is removed.
  folder->write(QStringLiteral("veltroset.ini"), "[Default]\r\nAutoMode=False\r\nRemberPassWord=perhaps\r\n");
  folder->write(QStringLiteral("userdata.bdb"), "garbage\r\n");
  const CtlResult r =
      ctl({QStringLiteral("account"), QStringLiteral("--user"), user, QStringLiteral("--password-stdin")},
          password.toUtf8() + "\n");
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("damaged settings"))) << r.err.toStdString();
  EXPECT_EQ(folder->read(QStringLiteral("veltroset.ini")),
            QByteArray("[Default]\r\nAutoMode=False\r\nRemberPassWord=False\r\n"));
  EXPECT_FALSE(QFile::exists(folder->file(QStringLiteral("userdata.bdb"))));
}

TEST_F(SessionCliTest, AnotherVersionEndsWithoutLogout) {
  setSwitches({{QStringLiteral("version"), QStringLiteral("9.9.9")}});
  const CtlResult r = ctl({QStringLiteral("login"), QStringLiteral("--user"), user, QStringLiteral("--password-stdin")},
                          password.toUtf8() + "\n");
  EXPECT_EQ(r.status, 1);
  // The output stops at the update check, so the closing OK of a full login is missing.
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("正在检查更新，请稍候....\n")));
  EXPECT_TRUE(r.err.contains(QStringLiteral("发现新的版本 9.9.9"))) << r.err.toStdString();
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("Logout")), 0);
}

TEST_F(SessionCliTest, Categories) {
  // Shared by the commands below; the password goes in through standard input each time.
  const QStringList login = {QStringLiteral("--user"), user, QStringLiteral("--password-stdin")};
  const QByteArray input = password.toUtf8() + "\n";
  const CtlResult primary =
      ctl(QStringList{QStringLiteral("categories"), QStringLiteral("--ext"), QStringLiteral("mp3")} + login, input);
  ASSERT_EQ(primary.status, 0) << primary.err.toStdString();
  // One category to a line, with a tab between its number and its name.
  EXPECT_EQ(primary.out, QStringLiteral("1\t音乐\n2\t电影\n3\t软件\n4\t图片\n5\t其他\n"));

  const CtlResult secondary =
      ctl(QStringList{QStringLiteral("categories"), QStringLiteral("--ptype"), QStringLiteral("2")} + login, input);
  ASSERT_EQ(secondary.status, 0) << secondary.err.toStdString();
  EXPECT_EQ(secondary.out, QStringLiteral("201\t动作\n202\t喜剧\n"));

  const CtlResult json = ctl(QStringList{QStringLiteral("categories"), QStringLiteral("--ptype"), QStringLiteral("2"),
                                         QStringLiteral("--json")} +
                                 login,
                             input);
  ASSERT_EQ(json.status, 0) << json.err.toStdString();
  const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
  EXPECT_EQ(document.value(QStringLiteral("kind")).toString(), QStringLiteral("secondary"));
  EXPECT_EQ(document.value(QStringLiteral("ptype")).toInt(), 2);
  const QJsonArray list = document.value(QStringLiteral("categories")).toArray();
  ASSERT_EQ(list.size(), 2) << json.out.toStdString();
  EXPECT_EQ(list.at(1).toObject().value(QStringLiteral("id")).toInt(), 202);
  EXPECT_EQ(list.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("喜剧"));

  // The login itself works here; it is the file type that is turned down, which gives status 1 and
  // not the usage status 2.
  const CtlResult refused =
      ctl(QStringList{QStringLiteral("categories"), QStringLiteral("--ext"), QStringLiteral("vbs")} + login, input);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("不允许上传该类型的文件。")));

  // One value that is not a number and two outside the accepted range.
  for (const char* bad : {"x", "0", "70000"}) {
    const CtlResult usage =
        ctl(QStringList{QStringLiteral("categories"), QStringLiteral("--ptype"), QLatin1String(bad)} + login, input);
    EXPECT_EQ(usage.status, 2) << bad;
  }
  // The extension and the parent type exclude each other, so giving both is a usage error.
  EXPECT_EQ(ctl({QStringLiteral("categories"), QStringLiteral("--ext"), QStringLiteral("a"), QStringLiteral("--ptype"),
                 QStringLiteral("1")})
                .status,
            2);
  // Four commands logged in: the primary, secondary, JSON and refused ones. The usage errors added
  // no Logout.
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("Logout")), 4);
}

}  // namespace
