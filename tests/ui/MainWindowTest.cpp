/*
 * Checks how the main window starts, logs in, logs out and ends, driving it with simulated clicks
 * and keys and comparing what it shows with the requests the dev service received.
 * MainWindowLoginTest shows and activates the window through Form_Load() first; the tests directly
 * on MainWindowTest call it themselves or look at the window as constructed. Boxes, notices,
 * banners and the request log gather over a whole test, also across windows, so tests clear them
 * or look at the last entries. setSwitches() shapes the service's answers and has to come before
 * the login it should affect.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrlQuery>

#include "client/digest/Md5Encrypt.h"
#include "client/state/Variable.h"
#include "client/ui/AccountPanel.h"
#include "client/ui/Button.h"
#include "client/ui/LoginPanel.h"
#include "client/ui/MenuBar.h"
#include "client/ui/MouseReportingPicture.h"
#include "client/ui/SingleInstance.h"
#include "client/ui/StatusBanner.h"
#include "client/ui/web/WebView.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

// Compared as a whole list, so a missing, repeated or misplaced line fails as much as a wrong
// text.
const QStringList kAllBanners = {
    QStringLiteral("正在登录，请稍候...."),
    QStringLiteral("登录OK."),
    QStringLiteral("读取设置，请稍候...."),
    QStringLiteral("正在读取用户信息，请稍候...."),
    QStringLiteral("正在下载头像，请稍候...."),
    QStringLiteral("正在检查更新，请稍候...."),
    QStringLiteral("OK"),
};

QString digestOf(const QString& text) { return Md5Encrypt::shared().Md5(text, 16); }

// The password value the last login request carried.
QString sentPassword(const QStringList& loginQueries) {
  // Takes the last request, so that after two logins in one test the later one is judged. Without
  // a request the result is empty and matches no digest.
  return loginQueries.isEmpty() ? QString() : QUrlQuery(loginQueries.last()).queryItemValue(QStringLiteral("password"));
}

}  // namespace

class MainWindowLoginTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(window->Form_Load(), btn_loginout::Start::Shown);
    window->activateWindow();
    // Keyboard focus needs an active window, and activation comes from the window system with a
    // delay, so it is awaited before a test types anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
};

TEST_F(MainWindowLoginTest, ClickLogsInWithEveryBannerInOrderAndShowsTheAccount) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("VELTRO 网络存储专家  v") + Variable::AppVersion);
  EXPECT_EQ(window->size(), QSize(756, 492));
  EXPECT_FALSE(window->MenuEnabled(1));
  EXPECT_EQ(window->txt_exp()->text(), QStringLiteral("未登陆"));

  ASSERT_TRUE(clickLogin(user, password));
  EXPECT_EQ(ui->banners, kAllBanners);
  EXPECT_EQ(front->shown, kAllBanners);  // each line reached the window's banner
  EXPECT_TRUE(ui->boxes.isEmpty());
  EXPECT_EQ(sentPassword(queriesOf(QStringLiteral("server.asp"), QStringLiteral("login"))), digestOf(password));
  EXPECT_TRUE(window->accountPanel()->isVisibleTo(window.get()));
  EXPECT_FALSE(window->loginPanel()->isVisibleTo(window.get()));
  EXPECT_EQ(window->accountPanel()->pos(), QPoint(523, 264));
  // The typed password must not stay in the hidden panel after the login.
  EXPECT_TRUE(window->loginPanel()->nologintext(1)->text().isEmpty());
  EXPECT_TRUE(window->Timer1().isActive());
  // Entries 2 and 3 stay disabled even with a session; the login enables only the others.
  for (int i : {0, 1, 4, 5}) EXPECT_TRUE(window->MenuEnabled(i)) << i;
  for (int i : {2, 3}) EXPECT_FALSE(window->MenuEnabled(i)) << i;
  // Typing the password had set pMode to 0; the login puts it back to 1.
  EXPECT_EQ(Variable::pMode, 1);
}

TEST_F(MainWindowLoginTest, EnterInEitherBoxLogsIn) {
  // Return is pressed in the password box first and in the name box second. The logout at the end
  // of each round brings back the login panel, so the second login starts from a logged-out
  // window.
  for (int box : {1, 0}) {
    SCOPED_TRACE(box);
    LoginPanel* panel = window->loginPanel();
    panel->nologintext(0)->setText(user);
    QTest::mouseClick(panel->nologintext(1), Qt::LeftButton);
    QTest::keyClicks(panel->nologintext(1), password);
    QTest::keyClick(panel->nologintext(box), Qt::Key_Return);
    ASSERT_TRUE(window->IsLogin()) << ui->notices.join(u'|').toStdString();
    window->logout();
  }
}

TEST_F(MainWindowLoginTest, RefusedAndFailedLoginsShowTheirBoxesAndStayLoggedOut) {
  // The service answers but refuses, so its own reason must appear in the box behind the fixed
  // prefix.
  setSwitches({{QStringLiteral("refuse_login"), QStringLiteral("账号已冻结")}});
  EXPECT_FALSE(clickLogin(user, password));
  ASSERT_EQ(ui->boxes.size(), 1);
  EXPECT_EQ(ui->boxes[0].text, QStringLiteral("验证失败：账号已冻结"));
  EXPECT_EQ(ui->boxes[0].icon, MsgIcon::Critical);
  EXPECT_EQ(ui->boxes[0].title, QStringLiteral("VELTRO"));

  useClosedPort();
  Variable::setServiceAddresses({}, {});
  // Emptied so that the size check below counts only the box of the second attempt.
  ui->boxes.clear();
  EXPECT_FALSE(clickLogin(user, password));
  ASSERT_EQ(ui->boxes.size(), 1);
  EXPECT_EQ(ui->boxes[0].text, QStringLiteral("网络错误，请检查网络连接。"));
  // The login stopped at its first step, so the banner still holds the first line.
  EXPECT_EQ(window->banner()->text(), QStringLiteral("正在登录，请稍候...."));
  EXPECT_TRUE(window->loginPanel()->isVisibleTo(window.get()));
  EXPECT_FALSE(window->Timer1().isActive());
}

TEST_F(MainWindowLoginTest, UploadSettingsFailureLogsOutAndKeepsTheLoginPanel) {
  // This step fails after the service has accepted the login, so the client has to send a Logout
  // to end the session it just opened.
  setSwitches({{QStringLiteral("upload_settings"), QStringLiteral("fail")}});
  EXPECT_FALSE(clickLogin(user, password));
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("读取上传设置失败...")});
  EXPECT_TRUE(actions().endsWith(QStringLiteral("Logout")));
  EXPECT_TRUE(window->loginPanel()->isVisibleTo(window.get()));
}

TEST_F(MainWindowLoginTest, LogoutByThePicturesSendsKeepAliveAndLogout) {
  ASSERT_TRUE(clickLogin(user, password));
  AccountPanel* panel = window->accountPanel();
  // The press swaps picture 0 for picture 1, so the release has to go to picture 1. After the
  // logout picture 0 must be back for the next session.
  QTest::mousePress(panel->btn_loginout(0), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(panel->btn_loginout(1)->isVisibleTo(panel));
  EXPECT_FALSE(panel->btn_loginout(0)->isVisibleTo(panel));
  QTest::mouseRelease(panel->btn_loginout(1), Qt::LeftButton, {}, QPoint(5, 5));

  EXPECT_FALSE(window->IsLogin());
  // mid() from size − 2 keeps the last two actions, so those sent during the login do not matter.
  EXPECT_EQ(actions().mid(actions().size() - 2), (QStringList{QStringLiteral("KeepAlive"), QStringLiteral("Logout")}));
  EXPECT_FALSE(window->Timer1().isActive());
  EXPECT_TRUE(window->loginPanel()->isVisibleTo(window.get()));
  EXPECT_TRUE(panel->btn_loginout(0)->isVisibleTo(panel));
  EXPECT_FALSE(panel->btn_loginout(1)->isVisibleTo(panel));
  EXPECT_EQ(window->txt_exp()->text(), QStringLiteral("未登陆"));
  EXPECT_FALSE(window->MenuEnabled(1));
  EXPECT_FALSE(window->MenuEnabled(4));
  EXPECT_EQ(window->loginPanel()->nologintext(0)->text(), user);    // the name stays
  EXPECT_EQ(window->loginPanel()->pass(0)->pos(), QPoint(57, 82));  // beside its label again
  EXPECT_EQ(Variable::pMode, 1);
}

TEST_F(MainWindowLoginTest, ClosingSendsKeepAliveAndLogoutOnlyWhenLoggedIn) {
  // Counted just before closing, so only a request caused by the close could change the number.
  const int before = int(actions().size());
  window->close();
  EXPECT_EQ(actions().size(), before);  // logged out: nothing is sent

  // The first window is closed, so the logged-in half of the test needs a new one, which also has
  // to go through Form_Load() again.
  openWindow();
  ASSERT_EQ(window->Form_Load(), btn_loginout::Start::Shown);
  ASSERT_TRUE(clickLogin(user, password));
  window->close();
  EXPECT_EQ(actions().mid(actions().size() - 2), (QStringList{QStringLiteral("KeepAlive"), QStringLiteral("Logout")}));
  EXPECT_TRUE(Variable::CurUser.LoginName.isEmpty());
}

TEST_F(MainWindowLoginTest, PublicNoticeIsShownBeforeTheLoginGoesOn) {
  setSwitches({{QStringLiteral("public_notice"), QStringLiteral("今晚 23 点维护。")}});
  // The notice must only interrupt the login, not end it: clickLogin() still has to report a
  // session.
  ASSERT_TRUE(clickLogin(user, password));
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("今晚 23 点维护。")});
}

TEST_F(MainWindowLoginTest, AnotherVersionStartsTheUpdaterAndEndsWithoutLogout) {
  recordingProgram(QStringLiteral("update.bin"));
  setSwitches({{QStringLiteral("version"), QStringLiteral("9.9.9")}});
  // Fails only if the login reports success while the window goes on running; the result of
  // clickLogin() alone is left open, as the window is ending.
  EXPECT_FALSE(clickLogin(user, password) && !window->ended());
  EXPECT_TRUE(window->ended());
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("发现新的版本 9.9.9")});
  // The updater runs as a process of its own, so its record may appear some time after the login
  // returned.
  ASSERT_TRUE(waitForFile(folder->file(QStringLiteral("update.bin.args"))));
  EXPECT_EQ(recordedArguments(QStringLiteral("update.bin")),
            (QStringList{folder->file(QStringLiteral("update.bin")),
                         Variable::ClientBase() + QStringLiteral("update/veltro.exe")}));
  EXPECT_FALSE(actions().contains(QStringLiteral("Logout")));
  window->close();  // the end sends nothing more either
  EXPECT_FALSE(actions().contains(QStringLiteral("Logout")));
}

TEST_F(MainWindowLoginTest, AVersionCheckWithoutAnAnswerKeepsTheSession) {
  recordingProgram(QStringLiteral("update.bin"));
  // An empty answer differs from the client's version too, but must not be taken for a new one:
  // the login runs on to its last banner and no updater starts.
  setSwitches({{QStringLiteral("version_body"), QString()}});
  ASSERT_TRUE(clickLogin(user, password));
  EXPECT_FALSE(window->ended());
  EXPECT_TRUE(ui->notices.isEmpty());
  EXPECT_EQ(ui->banners.last(), QStringLiteral("OK"));
  EXPECT_FALSE(QFile::exists(folder->file(QStringLiteral("update.bin.args"))));
}

TEST_F(MainWindowLoginTest, RememberedCredentialsLogInByThemselvesWithTheStoredDigest) {
  // Logging in with the remember box ticked is what stores the name and the digest for the next
  // start.
  ASSERT_TRUE(clickLogin(user, password, true));
  window->close();

  // The next start fills both boxes and logs in without any input, the digest sent as it is.
  openWindow();
  // `ui` outlives the first window and still holds that login's banners. The request log is not
  // cleared, hence the 2 logins expected below.
  ui->banners.clear();
  ASSERT_EQ(window->Form_Load(), btn_loginout::Start::Shown);
  EXPECT_TRUE(window->IsLogin());
  EXPECT_TRUE(window->loginPanel()->RememberPass());
  EXPECT_EQ(window->loginPanel()->nologintext(0)->text(), user);
  const QStringList logins = queriesOf(QStringLiteral("server.asp"), QStringLiteral("login"));
  EXPECT_EQ(logins.size(), 2);
  // The stored value is already a digest. Digesting it again would send
  // digestOf(digestOf(password)), which would not match.
  EXPECT_EQ(sentPassword(logins), digestOf(password));
  EXPECT_EQ(ui->banners, kAllBanners);
}

// Notes what the web panel showed when the first banner of a login came.
class FirstBannerWatch final : public ForwardingFrontend {
 public:
  FirstBannerWatch(Frontend& inner, btn_loginout& window) : ForwardingFrontend(inner), window_(window) {}
  void statusBanner(const QString& text) override {
    // Only the first banner takes the sample, before it is passed on; by a later one the page
    // could have been drawn in the meantime. A non-empty contents size means that the page has
    // been laid out.
    if (!seen) {
      seen = true;
      pageFramed = !window_.web()->page()->contentsSize().isEmpty();
    }
    inner_.statusBanner(text);
  }
  bool seen = false;
  bool pageFramed = false;

 private:
  btn_loginout& window_;
};

TEST_F(MainWindowLoginTest, TheAutomaticLoginWaitsForTheHomePagesFirstFrame) {
  ASSERT_TRUE(clickLogin(user, password, true));
  window->close();
  openWindow();
  // Wraps the current front end, so banners still reach the window. It is set before Form_Load()
  // because the automatic login runs inside that call.
  FirstBannerWatch watch(*front, *window);
  setFrontend(&watch);
  ASSERT_EQ(window->Form_Load(), btn_loginout::Start::Shown);
  // `watch` is a local that ends with the test, so the fixture's own front end is put back while
  // it still exists.
  setFrontend(front.get());
  EXPECT_TRUE(window->IsLogin());
  ASSERT_TRUE(watch.seen);
  // The end of the load alone comes before the page has a frame on the screen.
  EXPECT_TRUE(watch.pageFramed);
}

TEST_F(MainWindowLoginTest, EnteringThePasswordBoxReplacesTheRememberedDigest) {
  ASSERT_TRUE(clickLogin(user, password, true));
  window->close();
  setSwitches({{QStringLiteral("refuse_login"), QString()}});
  // Remembering on, automatic login off: the boxes are filled and nothing is sent yet.
  folder->write(QStringLiteral("veltroset.ini"), "[Default]\r\nRemberPassWord=True\r\nAutoMode=False\r\n");
  openWindow();
  ASSERT_EQ(window->Form_Load(), btn_loginout::Start::Shown);
  // openWindow() made a new window, so the activation done in SetUp does not hold for it.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QLineEdit* box = window->loginPanel()->nologintext(1);
  // The box is filled with the stored digest, not the password, and pMode 1 goes with a value to
  // be sent as it is.
  EXPECT_EQ(box->text(), digestOf(password));
  EXPECT_EQ(Variable::pMode, 1);

  // Entering the box drops the digest and sets pMode to 0, so what is typed next is digested
  // before it is sent. Were it still 1, "another" would go out as plain text.
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(box->text().isEmpty());
  EXPECT_EQ(Variable::pMode, 0);
  QTest::keyClicks(box, QStringLiteral("another"));
  QTest::mouseClick(window->loginPanel()->Btn_login(), Qt::LeftButton);
  EXPECT_EQ(sentPassword(queriesOf(QStringLiteral("server.asp"), QStringLiteral("login"))),
            digestOf(QStringLiteral("another")));
}

TEST_F(MainWindowLoginTest, TheRememberBoxTogglesAndItsLabelIsBoldWhileHeld) {
  LoginPanel* panel = window->loginPanel();
  EXPECT_FALSE(panel->RememberPass());
  // Press and release are sent apart because the label is bold only between them.
  QTest::mousePress(panel->txt_pass(), Qt::LeftButton);
  EXPECT_TRUE(panel->txt_pass()->font().bold());
  QTest::mouseRelease(panel->txt_pass(), Qt::LeftButton);
  EXPECT_FALSE(panel->txt_pass()->font().bold());
  EXPECT_TRUE(panel->RememberPass());
  EXPECT_TRUE(panel->pass(1)->isVisibleTo(panel));
  EXPECT_FALSE(panel->pass(0)->isVisibleTo(panel));
  // Once ticked, picture 1 stands in the box's place, so clearing it needs a click on that
  // picture.
  QTest::mouseClick(panel->pass(1), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(panel->RememberPass());
  EXPECT_TRUE(panel->pass(0)->isVisibleTo(panel));
}

// --- start-up without a shown window ------------------------------------------------------------

TEST_F(MainWindowTest, DamagedSettingsAreDeletedAndTheClientRestartsMinimised) {
  // Stands in for the client's own program, so the restart runs this script and leaves its
  // arguments behind.
  recordingProgram(QStringLiteral("veltro.exe"));
  // "perhaps" is neither True nor False, and one such value is enough for the settings to count as
  // damaged.
  folder->write(QStringLiteral("veltroset.ini"), "[Default]\r\nRemberPassWord=perhaps\r\n");
  folder->write(QStringLiteral("userdata.bdb"), "whatever\r\n");
  EXPECT_EQ(window->Form_Load(), btn_loginout::Start::Restarted);
  EXPECT_FALSE(QFile::exists(folder->file(QStringLiteral("veltroset.ini"))));
  EXPECT_FALSE(QFile::exists(folder->file(QStringLiteral("userdata.bdb"))));
  ASSERT_TRUE(waitForFile(folder->file(QStringLiteral("veltro.exe.args"))));
  EXPECT_EQ(recordedArguments(QStringLiteral("veltro.exe")),
            (QStringList{folder->file(QStringLiteral("veltro.exe")), QStringLiteral("--minimised")}));
  // The restarted client finds the folder free.
  SingleInstance next(folder->path());
  EXPECT_TRUE(next.acquire());
}

TEST_F(MainWindowTest, ASecondInstanceEndsSilently) {
  // The test holds the folder itself, in the part of a client that is already running; `first`
  // keeps it until the test ends.
  SingleInstance first(folder->path());
  ASSERT_TRUE(first.acquire());
  EXPECT_EQ(window->Form_Load(), btn_loginout::Start::SecondInstance);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(ui->boxes.isEmpty());
  // Form_Load() has to stop before it contacts the service, so not a single request may be logged.
  EXPECT_EQ(countOf(QStringLiteral("server.asp")), 0);
}

TEST_F(MainWindowTest, TheLoginPanelsButtonsAndPasswordBoxAsDrawn) {
  // Form_Load() is not called here, so the fonts and colours are those the window has once
  // constructed.
  LoginPanel* panel = window->loginPanel();
  struct Case {
    Button* button;
    double points;
    bool bold;
  };
  const Case cases[] = {
      {panel->Btn_login(), 10.5, true}, {panel->btn_reg(), 9, false}, {panel->btn_repass(), 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->Caption().toStdString());
    EXPECT_DOUBLE_EQ(c.button->Font().pointSizeF(), c.points);
    EXPECT_EQ(c.button->Font().bold(), c.bold);
    EXPECT_EQ(c.button->ForeColor(), 0x00000000u);  // black
    EXPECT_EQ(c.button->BackColor(), 0x00DEFDFEu);  // RGB(254, 253, 222)
    EXPECT_FALSE(c.button->ShowFocusRect());
  }
  // The text is kept but drawn masked, one asterisk for each of its six characters.
  panel->nologintext(1)->setText(QStringLiteral("secret"));
  EXPECT_EQ(panel->nologintext(1)->displayText(), QStringLiteral("******"));
}
