// Closing the main window and logging out while the login sequence waits for a reply: the window
// is a heap window that deletes itself on close, as the client opens it.
#include <functional>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include "client/service/HttpSession.h"
#include "client/state/Variable.h"
#include "client/ui/AccountPanel.h"
#include "client/ui/Button.h"
#include "client/ui/LoginPanel.h"
#include "client/ui/MouseReportingPicture.h"
#include "client/ui/btn_loginout.h"
#include "tests/support/ForwardingFrontend.h"
#include "tests/support/DevService.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/SessionFixture.h"

namespace {

// The scripted front end, with a hook on every banner line and the lines shown in the window's
// banner while the window lives.
class HookedFrontend final : public ForwardingFrontend {
 public:
  HookedFrontend(ScriptedFrontend& script, QPointer<btn_loginout>& window)
      : ForwardingFrontend(script), window_(window) {}
  void statusBanner(const QString& text) override {
    inner_.statusBanner(text);
    if (onBanner) onBanner(text);
    if (window_) window_->showMsg(text);
  }

  std::function<void(const QString&)> onBanner;

 private:
  QPointer<btn_loginout>& window_;
};

class MainWindowClosingTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (HasFatalFailure()) return;
    window = new btn_loginout;
    window->setAttribute(Qt::WA_DeleteOnClose);
    front = std::make_unique<HookedFrontend>(*ui, window);
    setFrontend(front.get());
    ASSERT_EQ(window->Form_Load(), btn_loginout::Start::Shown);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A sequence that went on after the close would end in the updater.
    const QString script = QStringLiteral("#!/bin/sh\ntouch \"$(dirname \"$0\")/update.bin.started\"\n");
    folder->write(QStringLiteral("update.bin"), script.toUtf8());
    QFile::setPermissions(folder->file(QStringLiteral("update.bin")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setSwitches({{QStringLiteral("version"), QStringLiteral("9.9.9")}});
  }

  void TearDown() override {
    setFrontend(ui.get());
    delete window.data();
    front.reset();
    SessionTest::TearDown();
  }

  // Once the banner has shown text, act runs while the next request waits for its reply (and,
  // when asked, once the service has the request: what act sends then comes after it).
  void duringRequestAfter(
      const QString& text, std::function<void()> act, std::function<bool()> arrived = [] { return true; }) {
    auto* poll = new QTimer(window);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, arrived] {
      if (!HttpSession::busy() || !arrived()) return;
      poll->stop();
      act();
    });
    front->onBanner = [poll, text](const QString& line) {
      if (line == text) poll->start();
    };
  }

  void holdAction(const QString& action) { setSwitches({{QStringLiteral("hold"), QJsonObject{{action, 1.5}}}}); }

  void holdHeadPicture() {
    DevService::control(QStringLiteral("fault"),
                        QJsonDocument(QJsonObject{{QStringLiteral("path"),
                                                   QStringLiteral("/upload/face/") + user + QStringLiteral(".gif")},
                                                  {QStringLiteral("mode"), QStringLiteral("delay")},
                                                  {QStringLiteral("delay"), 1.5},
                                                  {QStringLiteral("count"), 1}})
                            .toJson());
  }

  void clickLogin() {
    LoginPanel* panel = window->loginPanel();
    panel->nologintext(0)->setText(user);
    panel->nologintext(0)->setFocus();  // entering the password box again: pMode 0
    QTest::mouseClick(panel->nologintext(1), Qt::LeftButton);
    QTest::keyClicks(panel->nologintext(1), password);
    QTest::mouseClick(panel->Btn_login(), Qt::LeftButton);
  }

  QStringList actions() const {
    QStringList out;
    for (const QString& query : queriesOf(QStringLiteral("server.asp")))
      out << QUrlQuery(query).queryItemValue(QStringLiteral("action"));
    return out;
  }

  bool updaterStarted() const { return QFile::exists(folder->file(QStringLiteral("update.bin.started"))); }

  QPointer<btn_loginout> window;
  std::unique_ptr<HookedFrontend> front;
};

const QString kLoginBanner = QStringLiteral("正在登录，请稍候....");
const QString kAccountBanner = QStringLiteral("正在读取用户信息，请稍候....");
const QString kHeadBanner = QStringLiteral("正在下载头像，请稍候....");
const QString kVersionBanner = QStringLiteral("正在检查更新，请稍候....");

struct Step {
  const char* name;
  QString banner;
  QString heldAction;  // "" holds the head picture
  bool versionAsked;
};

const Step kSteps[] = {
    {"login", kLoginBanner, QStringLiteral("login"), false},
    {"account", kAccountBanner, QStringLiteral("getuserinfo"), false},
    {"head picture", kHeadBanner, QString(), false},
    {"version check", kVersionBanner, QStringLiteral("getversion"), true},
};

}  // namespace

TEST_F(MainWindowClosingTest, ClosingAtEachLoginStepEndsTheWindowAndLogsTheSessionOut) {
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    if (!window) {
      window = new btn_loginout;
      window->setAttribute(Qt::WA_DeleteOnClose);
      ASSERT_EQ(window->Form_Load(), btn_loginout::Start::Shown);
      window->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    const int sent = int(actions().size());
    ui->boxes.clear();
    ui->notices.clear();
    if (step.heldAction.isEmpty()) holdHeadPicture();
    else holdAction(step.heldAction);
    duringRequestAfter(step.banner, [this] { window->close(); });

    clickLogin();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 15000);

    const QStringList now = actions().mid(sent);
    ASSERT_GE(now.size(), 3) << now.join(QLatin1Char(' ')).toStdString() << " | "
                             << ui->banners.join(QLatin1Char(' ')).toStdString() << " | "
                             << (ui->boxes.isEmpty() ? std::string() : ui->boxes.last().text.toStdString());
    EXPECT_EQ(now.first(), QStringLiteral("login"));
    // The session the service opened is closed, and nothing follows the logout.
    EXPECT_EQ(now.mid(now.size() - 2), (QStringList{QStringLiteral("KeepAlive"), QStringLiteral("Logout")}));
    EXPECT_EQ(now.contains(QStringLiteral("getversion")), step.versionAsked);
    EXPECT_TRUE(ui->boxes.isEmpty());
    EXPECT_TRUE(ui->notices.isEmpty());
    EXPECT_FALSE(updaterStarted());
    EXPECT_TRUE(Variable::CurUser.LoginName.isEmpty());
    setSwitches({{QStringLiteral("hold"), QJsonObject{}}});
  }
}

TEST_F(MainWindowClosingTest, LogoutDuringTheHeadPictureOrVersionCheckSendsAndStartsNothingMore) {
  const Step* steps[] = {&kSteps[2], &kSteps[3]};
  for (const Step* step : steps) {
    SCOPED_TRACE(step->name);
    const int sent = int(actions().size());
    ui->notices.clear();
    if (step->heldAction.isEmpty()) holdHeadPicture();
    else holdAction(step->heldAction);
    // The logout's requests go out while the held one waits: the service must have that one
    // first, or they could be seen before it.
    const QString held = step->heldAction;
    duringRequestAfter(
        step->banner,
        [this] {
          AccountPanel* panel = window->accountPanel();
          QTest::mousePress(panel->btn_loginout(0), Qt::LeftButton, {}, QPoint(5, 5));
          QTest::mouseRelease(panel->btn_loginout(1), Qt::LeftButton, {}, QPoint(5, 5));
        },
        [this, held, sent] { return held.isEmpty() || actions().mid(sent).contains(held); });

    clickLogin();
    // Whatever the service reported, nothing of the session goes on after the logout.
    const QStringList now = actions().mid(sent);
    EXPECT_EQ(now.mid(now.size() - 2), (QStringList{QStringLiteral("KeepAlive"), QStringLiteral("Logout")}))
        << now.join(QLatin1Char(' ')).toStdString() << " | " << ui->banners.join(QLatin1Char(' ')).toStdString()
        << " | " << (ui->boxes.isEmpty() ? std::string() : ui->boxes.last().text.toStdString());
    EXPECT_EQ(now.contains(QStringLiteral("getversion")), step->versionAsked);
    EXPECT_TRUE(ui->notices.isEmpty());
    EXPECT_FALSE(window->ended());
    EXPECT_FALSE(window->IsLogin());
    EXPECT_TRUE(window->loginPanel()->isVisibleTo(window));
    EXPECT_FALSE(updaterStarted());
    setSwitches({{QStringLiteral("hold"), QJsonObject{}}});
  }
}
