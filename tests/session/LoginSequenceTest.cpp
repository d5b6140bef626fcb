/*
 * Runs LoginSequence against the development service and compares the banners, boxes and notices,
 * the requests received, and what is left in Variable and the program folder. A run sends the
 * login query, reads the upload settings, refreshes the account until its level is not 0, fetches
 * the head picture, checks the version and then reloads the web page. Each way of stopping is
 * recognised by how much of that path was taken and by whether a Logout was sent. Since Variable
 * is shared by the whole process, a login changes the state that the next one starts from.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include "client/digest/Md5Encrypt.h"
#include "client/tasks/FtpAccount.h"
#include "client/session/LoginSequence.h"
#include "client/session/SessionEnd.h"
#include "client/session/StartupSettings.h"
#include "client/state/Credentials.h"
#include "client/state/Variable.h"
#include "platform/Paths.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/DevService.h"

namespace {

// The progress texts in the order a full login shows them. Tests for logins that stop early
// compare with the start of this list, so the order matters: a refused login shows the first
// entry, a refused refresh the first four.
const QStringList kAllBanners = {
    QStringLiteral("正在登录，请稍候...."),
    QStringLiteral("登录OK."),
    QStringLiteral("读取设置，请稍候...."),
    QStringLiteral("正在读取用户信息，请稍候...."),
    QStringLiteral("正在下载头像，请稍候...."),
    QStringLiteral("正在检查更新，请稍候...."),
    QStringLiteral("OK"),
};

// Records the window's steps in the order the sequence calls them.
class RecordingSteps : public LoginSteps {
 public:
  // Records the name held in Variable at the moment of the call, which shows that the user is
  // already set when this step runs. The next step does the same with the level.
  void loginAccepted() override { calls << QStringLiteral("accepted:") + Variable::CurUser.LoginName; }
  void loggedIn() override { calls << QStringLiteral("loggedIn:") + QString::number(Variable::CurUser.Level); }
  void headPicture(const QString& path) override { calls << QStringLiteral("head:") + QFileInfo(path).fileName(); }
  void reloadWebPage() override { calls << QStringLiteral("reload"); }
  QStringList calls;
};

// Adds a login with short waits and a reader for the settings file to the session fixture. The
// steps pointer may be null, and a login then runs without a window.
class LoginSequenceTest : public SessionTest {
 protected:
  // A login with the typed password, as after a click into the password box.
  LoginResult login(bool remember = false, LoginSteps* steps = nullptr) {
    // A successful login leaves pMode at 1, so it goes back to 0, the value for a typed password,
    // before each run.
    Variable::pMode = 0;
    LoginSequence sequence(steps);
    sequence.setLevelWait(LoginSequence::kLevelTries, 20);
    return sequence.run({user, password, remember});
  }
  QString settings() const { return QString::fromLatin1(folder->read(QStringLiteral("veltroset.ini"))); }
};

TEST_F(LoginSequenceTest, LogsInWithEveryStepInOrder) {
  makeAccount({{QStringLiteral("Level"), 12}, {QStringLiteral("PetName"), QStringLiteral("小明")}});
  RecordingSteps steps;
  const LoginResult result = login(false, &steps);

  ASSERT_EQ(result.outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(ui->banners, kAllBanners);
  EXPECT_TRUE(ui->boxes.isEmpty());
  EXPECT_TRUE(ui->notices.isEmpty());
  // The recorded values prove the order: the name is there at the first step, level 12 has arrived
  // by the second, and the page is reloaded after the picture is known.
  EXPECT_EQ(steps.calls,
            (QStringList{QStringLiteral("accepted:") + user, QStringLiteral("loggedIn:12"),
                         QStringLiteral("head:") + user + QStringLiteral(".gif"), QStringLiteral("reload")}));

  const QString digest = Md5Encrypt::shared().Md5(password, 16);
  EXPECT_EQ(Variable::CurUser.LoginName, user);
  EXPECT_EQ(Variable::CurUser.PassMD5, digest);
  EXPECT_EQ(Variable::CurUser.PetName, QStringLiteral("小明"));
  EXPECT_EQ(Variable::CurUser.xExp, 1.0);
  EXPECT_EQ(Variable::pMode, 1);
  EXPECT_EQ(Variable::BlockKeys, (QStringList{QStringLiteral("色情"), QStringLiteral("暴力"), QStringLiteral("病毒")}));

  // The login query exactly; the session requests repeat user, digest and mode.
  EXPECT_EQ(queriesOf(QStringLiteral("server.asp"), QStringLiteral("login")),
            QStringList{QStringLiteral("action=login&username=") + user + QStringLiteral("&password=") + digest +
                        QStringLiteral("&pmode=1")});
  EXPECT_EQ(queriesOf(QStringLiteral("server.asp"), QStringLiteral("getversion")),
            QStringList{QStringLiteral("action=getversion&username=") + user + QStringLiteral("&password=") + digest +
                        QStringLiteral("&pmode=1")});
  // Level 12 arrives with the first refresh, so there is no second one.
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("refreshdata")), 1);
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("Logout")), 0);

  // Remembering off: both flags False, no credentials file.
  EXPECT_EQ(settings(), QStringLiteral("[Default]\r\nRemberPassWord=False\r\nAutoMode=False\r\n"));
  EXPECT_FALSE(QFile::exists(folder->file(QStringLiteral("userdata.bdb"))));
  EXPECT_TRUE(QFile::exists(folder->file(user + QStringLiteral(".gif"))));

  // No secret reaches the run log, even when a message carries it.
  Variable::WriteLog(QStringLiteral("probe ") + password + QLatin1Char(' ') + digest + QLatin1Char(' ') +
                     uploadAccount().PassWord);
  const QString log = logText();
  // Finding the probe shows that the message was written at all; without this, the checks for
  // missing secrets would also pass on an empty log.
  EXPECT_TRUE(log.contains(QStringLiteral("probe")));
  EXPECT_FALSE(log.contains(password));
  EXPECT_FALSE(log.contains(digest));
  EXPECT_FALSE(log.contains(uploadAccount().PassWord));
}

TEST_F(LoginSequenceTest, TheHandedOutFtpAccountLogsIn) {
  ASSERT_EQ(login().outcome, LoginOutcome::LoggedIn);
  const FtpAccount account = uploadAccount();
  EXPECT_EQ(account.ServerIP, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(account.ServerPort, DevService::ftpPort());
  EXPECT_EQ(account.User, user);
  // An empty password would make the PASS command below meaningless, so the test stops here.
  ASSERT_FALSE(account.PassWord.isEmpty());

  QTcpSocket ftp;
  ftp.connectToHost(account.ServerIP, account.ServerPort);
  ASSERT_TRUE(ftp.waitForConnected(5000));
  // Reads one reply line. A line already buffered is taken first, because waitForReadyRead waits
  // for new data and would time out although the reply is there. When nothing arrives within five
  // seconds the result is empty and the code check fails.
  auto reply = [&] {
    QByteArray line;
    while (!line.endsWith('\n') && (ftp.canReadLine() || ftp.waitForReadyRead(5000))) line = ftp.readLine();
    return line;
  };
  // The FTP codes in turn: 220 greets, 331 asks for the password, and 230 confirms the login.
  EXPECT_TRUE(reply().startsWith("220"));
  ftp.write("USER " + account.User.toUtf8() + "\r\n");
  EXPECT_TRUE(reply().startsWith("331"));
  ftp.write("PASS " + account.PassWord.toUtf8() + "\r\n");
  EXPECT_TRUE(reply().startsWith("230"));
  ftp.write("QUIT\r\n");
  reply();
}

TEST_F(LoginSequenceTest, RefusedLoginShowsTheServiceText) {
  password = QStringLiteral("wrong");
  const LoginResult result = login();
  EXPECT_EQ(result.outcome, LoginOutcome::Refused);
  ASSERT_EQ(ui->boxes.size(), 1);
  EXPECT_EQ(ui->boxes[0].text, QStringLiteral("验证失败：用户名或密码错误。"));
  EXPECT_EQ(ui->boxes[0].title, QStringLiteral("VELTRO"));
  EXPECT_EQ(ui->boxes[0].icon, MsgIcon::Critical);
  // The sequence stops at the login query, so one banner was shown, pMode is still 0 and no
  // settings file was written.
  EXPECT_EQ(ui->banners, QStringList{kAllBanners[0]});
  EXPECT_TRUE(Variable::CurUser.LoginName.isEmpty());
  EXPECT_EQ(Variable::pMode, 0);
  EXPECT_FALSE(QFile::exists(folder->file(QStringLiteral("veltroset.ini"))));
}

TEST_F(LoginSequenceTest, NetworkFailureAndWrongReplyTypeShowTheNetworkMessage) {
  // The first login gets an answer of the wrong type, the second gets none at all. Both have to
  // end in the same message, hence two equal boxes and the first banner twice.
  setSwitches({{QStringLiteral("login_body"), QStringLiteral("VELTROUSERDATA return=OK")}});
  EXPECT_EQ(login().outcome, LoginOutcome::NetworkError);
  useClosedPort();
  EXPECT_EQ(login().outcome, LoginOutcome::NetworkError);
  ASSERT_EQ(ui->boxes.size(), 2);
  for (const auto& box : ui->boxes) {
    EXPECT_EQ(box.text, QStringLiteral("网络错误，请检查网络连接。"));
    EXPECT_EQ(box.icon, MsgIcon::Critical);
  }
  EXPECT_EQ(ui->banners, (QStringList{kAllBanners[0], kAllBanners[0]}));
}

TEST_F(LoginSequenceTest, PublicNoticeIsShownAfterTheLogin) {
  setSwitches({{QStringLiteral("public_notice"), QStringLiteral("系统将于今晚 23:00 维护。")}});
  ASSERT_EQ(login().outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("系统将于今晚 23:00 维护。")});
}

TEST_F(LoginSequenceTest, RefusedRefreshShowsTheTextOnceAndLogsOut) {
  setSwitches({{QStringLiteral("refuse_refresh"), QStringLiteral("账号已被冻结。")}});
  RecordingSteps steps;
  const LoginResult result = login(false, &steps);
  EXPECT_EQ(result.outcome, LoginOutcome::AccountUnavailable);
  ASSERT_EQ(ui->boxes.size(), 1);
  EXPECT_EQ(ui->boxes[0].text, QStringLiteral("账号已被冻结。"));
  EXPECT_EQ(ui->boxes[0].icon, MsgIcon::Critical);
  // A refusal is final, unlike level 0, which is asked for again. The session was already open by
  // then, so one Logout follows and the user is cleared.
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("refreshdata")), 1);
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("Logout")), 1);
  EXPECT_EQ(steps.calls, QStringList{QStringLiteral("accepted:") + user});
  EXPECT_EQ(ui->banners, kAllBanners.mid(0, 4));
  EXPECT_TRUE(Variable::CurUser.LoginName.isEmpty());
}

TEST_F(LoginSequenceTest, LevelZeroIsAskedAgainUntilItArrives) {
  // The first two answers carry level 0, so the third round brings the real one. Each round
  // repeats both refreshdata and getUserInfo, which gives three of each.
  setSwitches({{QStringLiteral("level_zero"), 2}});
  ASSERT_EQ(login().outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("refreshdata")), 3);
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("getUserInfo")), 3);
  EXPECT_EQ(Variable::CurUser.Level, 7);
}

TEST_F(LoginSequenceTest, LevelZeroGivesUpAfterTenTries) {
  // Far more zeros than there are tries, so the level cannot arrive before the sequence gives up.
  // The give-up text then appears once and the open session is logged out.
  setSwitches({{QStringLiteral("level_zero"), 1000}});
  EXPECT_EQ(login().outcome, LoginOutcome::AccountUnavailable);
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("refreshdata")), LoginSequence::kLevelTries);
  ASSERT_EQ(ui->boxes.size(), 1);
  EXPECT_EQ(ui->boxes[0].text, LoginSequence::kGiveUpText);
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("Logout")), 1);
  EXPECT_TRUE(logText().contains(QStringLiteral("{LoginSequence.run()}")));
}

TEST_F(LoginSequenceTest, BlockKeysAreAskedUpToFourTimes) {
  struct Case {
    int empties;
    const char* body;
    QStringList expected;
    int requests;
  };
  // The body is split at each bar, and empty parts and spaces are kept: "a||b |" gives "a", an
  // empty key, "b " and another empty key. With three empty bodies the fourth request brings the
  // list; with four, no fifth request is made.
  const Case cases[] = {
      {0, "a||b |", {QStringLiteral("a"), QString(), QStringLiteral("b "), QString()}, 1},
      {0, "只有一个", {QStringLiteral("只有一个")}, 1},
      {3, "x|y", {QStringLiteral("x"), QStringLiteral("y")}, 4},
      {4, "x|y", {QStringLiteral("old")}, 4},  // four empty bodies keep the previous list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    makeAccount({{QStringLiteral("switches"), QJsonObject{{QStringLiteral("blockkeys"), QString::fromUtf8(c.body)},
                                                          {QStringLiteral("blockkey_empty"), c.empties}}}});
    // A known earlier list shows whether the login replaced it or left it alone.
    Variable::BlockKeys = {QStringLiteral("old")};
    ASSERT_EQ(login().outcome, LoginOutcome::LoggedIn);
    EXPECT_EQ(Variable::BlockKeys, c.expected);
    // The expected number is for this case alone, which relies on makeAccount at the top of each
    // round.
    EXPECT_EQ(countOf(QStringLiteral("blockkey.asp")), c.requests);
  }
}

TEST_F(LoginSequenceTest, UploadSettingsFailureLogsOut) {
  for (const char* mode : {"fail", "empty", "short", "badport"}) {
    SCOPED_TRACE(mode);
    makeAccount({{QStringLiteral("switches"), QJsonObject{{QStringLiteral("upload_settings"), QLatin1String(mode)}}}});
    // The list outlives a round, so without this the notices of earlier modes would add up.
    ui->notices.clear();
    RecordingSteps steps;
    EXPECT_EQ(login(false, &steps).outcome, LoginOutcome::UploadSettingsFailed);
    EXPECT_EQ(ui->notices, QStringList{QStringLiteral("读取上传设置失败...")});
    EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("Logout")), 1);
    // The upload settings are read before the account is refreshed, so a failure here means no
    // refresh, and the accepted step is the only one called.
    EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("refreshdata")), 0);
    EXPECT_EQ(steps.calls.size(), 1);
    // No half-read account stays behind: the port is 0 in every mode, including the one with a bad
    // port.
    EXPECT_EQ(uploadAccount().ServerPort, 0);
  }
}

TEST_F(LoginSequenceTest, AnotherVersionIsReportedWithoutLogout) {
  struct Case {
    const char* version;
    const char* notice;
  };
  // An empty version also counts as another version, and the notice then ends after the space.
  const Case cases[] = {
      {"1.0.07", "发现新的版本 1.0.07"}, {"2.0.1070", "发现新的版本 2.0.1070"}, {"", "发现新的版本 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    makeAccount({{QStringLiteral("switches"), QJsonObject{{QStringLiteral("version"), QLatin1String(c.version)}}}});
    ui->notices.clear();
    RecordingSteps steps;
    const LoginResult result = login(false, &steps);
    EXPECT_EQ(result.outcome, LoginOutcome::Outdated);
    EXPECT_EQ(result.text, QLatin1String(c.version));
    EXPECT_EQ(ui->notices, QStringList{QString::fromUtf8(c.notice)});
    EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("Logout")), 0);
    // The version check comes before the reload, so an outdated client ends without that step.
    EXPECT_FALSE(steps.calls.contains(QStringLiteral("reload")));
  }
  EXPECT_EQ(LoginSequence::updaterProgram(), folder->file(QStringLiteral("update.bin")));
  EXPECT_EQ(LoginSequence::updaterAddress(),
            DevService::httpBase() + QStringLiteral("veltro/client/update/veltro.exe"));
}

TEST_F(LoginSequenceTest, AnotherVersionOfAPackagedClientIsLeftToThePackageManager) {
  // update.bin cannot replace a client its user may not write: the login goes on.
  const QByteArray savedData = qgetenv("XDG_DATA_HOME");
  // Moves the data folder into the test's own folder, so the files of a packaged client are
  // written where the checks below can find them.
  qputenv("XDG_DATA_HOME", folder->file(QStringLiteral("data")).toUtf8());
  // The marker in the program folder is what makes the client count as packaged.
  folder->write(Paths::kPackageMarker, "veltro\n");
  makeAccount({{QStringLiteral("switches"), QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0.07")}}}});
  ui->notices.clear();
  RecordingSteps steps;
  const LoginResult result = login(false, &steps);
  EXPECT_EQ(result.outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("发现新的版本 1.0.07，请通过系统的软件包管理器更新。")});
  EXPECT_TRUE(steps.calls.contains(QStringLiteral("reload")));
  // What the login writes went to the user's data folder, not the install folder.
  EXPECT_TRUE(QFileInfo::exists(folder->file(QStringLiteral("data/VELTRO/program/veltroset.ini"))));
  EXPECT_FALSE(QFileInfo::exists(folder->file(QStringLiteral("veltroset.ini"))));
  // An unset variable also reads as empty, so an empty value is restored by unsetting it. The
  // checks above are EXPECT, which lets a failed one still reach this line, and later tests get
  // the old data folder back.
  if (savedData.isEmpty()) qunsetenv("XDG_DATA_HOME");
  else qputenv("XDG_DATA_HOME", savedData);
}

TEST_F(LoginSequenceTest, RememberedCredentialsSendTheStoredDigestUnchanged) {
  ASSERT_EQ(login(true).outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(settings(), QStringLiteral("[Default]\r\nRemberPassWord=True\r\nAutoMode=True\r\n"));
  const QString digest = Md5Encrypt::shared().Md5(password, 16);
  // The file must not hold the digest in plain text, since the digest alone is enough to log in.
  EXPECT_FALSE(folder->read(QStringLiteral("userdata.bdb")).contains(digest.toLatin1()));

  // The next start: settings and credentials fill the boxes, pMode 1, and the login sends the
  // digest as it is (digesting it again would be refused).
  Variable::ResetUserInfo(Variable::CurUser);
  // Set back to 0 so that the 1 checked below can only come from load().
  Variable::pMode = 0;
  const StartupSettings::State state = StartupSettings::load();
  ASSERT_FALSE(state.damaged);
  EXPECT_TRUE(state.autoMode);
  EXPECT_TRUE(state.rememberPass);
  EXPECT_EQ(state.userName, user);
  // The password box receives the stored digest, not the password, so passwordKind has to travel
  // with it into run().
  EXPECT_EQ(state.passwordBox, digest);
  EXPECT_EQ(Variable::pMode, 1);

  LoginSequence sequence;
  ASSERT_EQ(sequence.run({state.userName, state.passwordBox, state.rememberPass, state.passwordKind}).outcome,
            LoginOutcome::LoggedIn);
  const QStringList logins = queriesOf(QStringLiteral("server.asp"), QStringLiteral("login"));
  ASSERT_EQ(logins.size(), 2);
  // Equal queries prove that the digest was sent unchanged; digesting it again would give another
  // password value.
  EXPECT_EQ(logins[1], logins[0]);
  EXPECT_TRUE(logins[1].contains(QStringLiteral("&password=") + digest + QStringLiteral("&pmode=1")));

  // A typed password again (pMode 0) with remembering off writes False and leaves the file.
  ASSERT_EQ(login(false).outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(settings(), QStringLiteral("[Default]\r\nRemberPassWord=False\r\nAutoMode=False\r\n"));
  EXPECT_TRUE(QFile::exists(folder->file(QStringLiteral("userdata.bdb"))));
}

TEST_F(LoginSequenceTest, UserNameIsPercentEncodedInEveryQuery) {
  // The name holds characters that would otherwise split or end the query, plus one that becomes
  // two bytes.
  makeAccount({}, QStringLiteral("a&b=c #+d/中"));
  ASSERT_EQ(login().outcome, LoginOutcome::LoggedIn);
  // The closing ampersand belongs to the pattern: it shows that the name ends there and that
  // nothing of it spilled into the next parameter.
  const QString encoded = QStringLiteral("username=a%26b%3Dc%20%23%2Bd%2F%D6%D0&");
  const QStringList queries = queriesOf(QStringLiteral("server.asp"));
  // Without a minimum the loop below would also pass on an empty list.
  ASSERT_GE(queries.size(), 4);
  for (const QString& q : queries) EXPECT_TRUE(q.contains(encoded)) << q.toStdString();
  EXPECT_EQ(Variable::CurUser.LoginName, user);
}

TEST_F(LoginSequenceTest, ASecondLoginWhileOneRunsIsRefused) {
  // Starts a second login from inside a step, while the first run() is still active. The initial
  // LoggedIn makes the test fail if the step is not called.
  struct Nested : LoginSteps {
    QString name, secret;
    LoginOutcome inner = LoginOutcome::LoggedIn;
    void loggedIn() override {
      // A separate object, so the refusal shows that the running state is shared between sequences
      // and not kept in each one.
      LoginSequence again;
      inner = again.run({name, secret, false}).outcome;
    }
  } steps;
  steps.name = user;
  steps.secret = password;
  EXPECT_EQ(login(false, &steps).outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(steps.inner, LoginOutcome::AlreadyRunning);
  // The inner login was turned away before it sent a request.
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("login")), 1);
}

TEST_F(LoginSequenceTest, LogoutAndClosingSendTheirRequests) {
  ASSERT_EQ(login().outcome, LoginOutcome::LoggedIn);
  // A recognisable value, to show that logging out keeps the online count. It clears the user but
  // leaves pMode, uCount and BlockKeys as they were.
  Variable::uCount = 5;
  SessionEnd::logout();
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("KeepAlive")), 2);  // one came with the refresh
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("Logout")), 1);
  EXPECT_TRUE(Variable::CurUser.LoginName.isEmpty());
  EXPECT_EQ(Variable::CurUser.Level, 0);
  EXPECT_EQ(Variable::pMode, 1);
  EXPECT_EQ(Variable::uCount, 5);
  EXPECT_FALSE(Variable::BlockKeys.isEmpty());

  // Closing while logged out sends nothing; while logged in, KeepAlive and Logout.
  SessionEnd::closing(false);
  // The seven are login, refreshdata, getUserInfo, getversion, two KeepAlive and one Logout, so
  // closing while logged out added none.
  EXPECT_EQ(countOf(QStringLiteral("server.asp")), 7);
  ASSERT_EQ(login().outcome, LoginOutcome::LoggedIn);
  SessionEnd::closing(true);
  // The second login's refresh and the closing each add one KeepAlive to the earlier two.
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("KeepAlive")), 4);
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("Logout")), 2);
  EXPECT_TRUE(Variable::CurUser.PassMD5.isEmpty());
}

}  // namespace
