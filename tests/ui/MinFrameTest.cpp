#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "client/service/HttpSession.h"
#include "client/service/SubM.h"
#include "client/state/Variable.h"
#include "client/ui/GuiFrontend.h"
#include "client/ui/MainWindowParts.h"
#include "client/ui/MinFrame.h"
#include "client/ui/MiniBarPlacement.h"
#include "client/ui/skin/Twips.h"
#include "tests/support/DevService.h"
#include "tests/tasks/RunnerFixture.h"

namespace {

// The main window the bar stands in for: a plain window, and the test's runner.
class TestHost final : public MiniBarHost {
 public:
  explicit TestHost(MessionGO* runner) : runner_(runner) {}
  MessionGO* runner() override { return runner_; }
  bool mainWindowVisible() const override { return main.isVisible(); }
  void restoreMainWindow() override {
    ++restored;
    main.showNormal();
  }

  QWidget main;
  int restored = 0;

 private:
  MessionGO* runner_;
};

// A left click on a widget, as press and release at its middle.
void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// A mouse event with the pointer at `global`, delivered to the bar.
void sendMouse(QWidget* bar, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(bar->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(bar, &event);
}

// Debian's openbox on the test display for one test, so stacking and activation behave as on a
// desktop; stopped when the test ends. `extra` are further options of openbox.
class WindowManager {
 public:
  explicit WindowManager(QStringList extra = {}) {
    // A manager that ran before leaves its client lists on the root window, and the next test
    // process is given the same window ids: those lists would name its windows as managed.
    for (const char* list : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
      xprop({QStringLiteral("-root"), QStringLiteral("-remove"), QLatin1String(list)});
    }
    wm_.setProgram(QStringLiteral("openbox"));
    wm_.setArguments(QStringList{QStringLiteral("--sm-disable")} + extra);
    wm_.setProcessChannelMode(QProcess::ForwardedChannels);
    wm_.setStandardInputFile(QProcess::nullDevice());
    wm_.start();
  }
  ~WindowManager() {
    wm_.terminate();
    if (!wm_.waitForFinished(5000)) {
      wm_.kill();
      wm_.waitForFinished(5000);
    }
  }
  // True once the manager has announced itself on the root window.
  bool ready() {
    // A manager that ran before may have left the root's property behind: its check window
    // must be alive and name this one.
    return wm_.waitForStarted(5000) && QTest::qWaitFor(
                                           [] {
                                             const QByteArray check = rootProperty("_NET_SUPPORTING_WM_CHECK");
                                             const qsizetype at = check.indexOf("0x");
                                             if (at < 0) return false;
                                             bool ok = false;
                                             const WId id = check.mid(at).trimmed().toULongLong(&ok, 0);
                                             return ok && windowProperty(id, "_NET_WM_NAME").contains("Openbox");
                                           },
                                           10000);
  }
  static QByteArray rootProperty(const char* name) { return xprop({QStringLiteral("-root"), QLatin1String(name)}); }
  static QByteArray windowProperty(WId id, const char* name) {
    return xprop({QStringLiteral("-id"), QString::number(id), QLatin1String(name)});
  }
  // Where the X server has the window's top left corner on the screen (not what Qt believes).
  static QPoint placeOnScreen(WId id) {
    QPoint at(std::numeric_limits<int>::min(), std::numeric_limits<int>::min());
    QProcess run;
    run.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    if (!run.waitForFinished(5000)) return at;
    for (const QByteArray& line : run.readAllStandardOutput().split('\n')) {
      const QByteArray field = line.trimmed();
      if (field.startsWith("Absolute upper-left X:")) at.setX(field.mid(field.indexOf(':') + 1).trimmed().toInt());
      if (field.startsWith("Absolute upper-left Y:")) at.setY(field.mid(field.indexOf(':') + 1).trimmed().toInt());
    }
    return at;
  }
  // The managed windows from the bottom of the stack up.
  static QList<WId> stacking() {
    QList<WId> ids;
    const QByteArray line = rootProperty("_NET_CLIENT_LIST_STACKING");
    for (const QByteArray& part : line.mid(line.indexOf('#') + 1).split(',')) {
      bool ok = false;
      const WId id = part.trimmed().toULongLong(&ok, 0);
      if (ok) ids << id;
    }
    return ids;
  }

 private:
  static QByteArray xprop(const QStringList& args) {
    QProcess run;
    run.start(QStringLiteral("xprop"), args);
    return run.waitForFinished(5000) ? run.readAllStandardOutput() : QByteArray();
  }
  QProcess wm_;
};

class MinFrameTest : public TaskRunnerTest {
 protected:
  void SetUp() override {
    TaskRunnerTest::SetUp();
    if (HasFatalFailure()) return;
    host = std::make_unique<TestHost>(runner.get());
    host->main.resize(300, 200);
    bar = new MinFrame(*host);
  }
  void TearDown() override {
    delete bar.data();
    host.reset();
    TaskRunnerTest::TearDown();
  }

  void showBar() {
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
  }
  // Timer1 ticks, called as the timer would (the test's bar keeps its own timers stopped).
  void tick(int times) {
    for (int i = 0; i < times; ++i) bar->Timer1_Timer();
  }
  void stopTimers() {
    bar->Timer1().stop();
    bar->Timer2().stop();
  }
  void setAccount(qint16 level, qint32 lExp, double xExp, qint32 doubleExp) {
    Variable::CurUser.Level = level;
    Variable::CurUser.L_Exp = lExp;
    Variable::CurUser.xExp = xExp;
    Variable::CurUser.Doubleexp = doubleExp;
  }
  // Merges per-account switches of the dev service into the test's account.
  void setSwitches(const QJsonObject& switches) {
    const QJsonObject wanted{
        {QStringLiteral("user"), user}, {QStringLiteral("merge"), true}, {QStringLiteral("switches"), switches}};
    DevService::control(QStringLiteral("account"), QJsonDocument(wanted).toJson());
  }
  // How many requests for the page (and the server.asp action) the service saw from the account.
  int requestsOf(const QString& page, const QString& action = {}) const {
    const QUrl address(DevService::httpBase() + QStringLiteral("_dev/requests?user=") + SubM::UrlEncode(user));
    int count = 0;
    for (const auto& value : QJsonDocument::fromJson(HttpSession::instance().get(address, {}).body).array()) {
      const QJsonObject r = value.toObject();
      if (!r[QStringLiteral("path")].toString().endsWith(QLatin1Char('/') + page, Qt::CaseInsensitive)) continue;
      if (!action.isEmpty() &&
          !r[QStringLiteral("query")].toString().startsWith(QStringLiteral("action=") + action + QLatin1Char('&')))
        continue;
      ++count;
    }
    return count;
  }
  int fillWidth() const {
    return bar->MinImg(MinFrame::Fill)->isVisible() || !bar->isVisible() ? bar->MinImg(MinFrame::Fill)->width() : 0;
  }

  std::unique_ptr<TestHost> host;
  QPointer<MinFrame> bar;
};

// A screen's area in twips from pixels; the top is the desktop's edge unless told.
MiniBarPlacement::ScreenArea area(int left, int top, int width, int height, bool desktopEdge = true) {
  return {QRectF(Twips::fromPx(left), Twips::fromPx(top), Twips::fromPx(width), Twips::fromPx(height)), desktopEdge};
}

TEST(MiniBarPlacementTest, OpensAtTheTopOfTheFreeAreaTwoThirdsAcross) {
  struct Case {
    const char* what;
    MiniBarPlacement::ScreenArea area;
    double left, top;
  };
  // A 1024-pixel screen is 15360 twips wide: (15360 − 4425) × 0.68 = 7435.8.
  const Case cases[] = {
      {"whole screen", area(0, 0, 1024, 768), 7435.8, 0},
      {"below a 30-pixel top panel", area(0, 30, 1024, 738, false), 7435.8, 450},
      {"beside a 64-pixel dock on the left", area(64, 0, 960, 768), 960 + (14400 - 4425) * 0.68, 0},
      {"a second screen to the right", area(1280, 0, 1024, 768), 19200 + 7435.8, 0},
      {"a second screen below a panel", area(1280, 24, 1024, 744, false), 19200 + 7435.8, 360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPointF at = MiniBarPlacement::opening(c.area);
    EXPECT_DOUBLE_EQ(at.x(), c.left);
    EXPECT_DOUBLE_EQ(at.y(), c.top);
  }
}

TEST(MiniBarPlacementTest, ADropSnapsToTheTopAndToANearEdge) {
  struct Case {
    double left, top;
    MiniBarPlacement::ScreenArea area;
    double endsLeft, endsTop;
  };
  // 15360 twips wide: the right edge's snap zone starts at 15360 − 4425 − 500 = 10435.
  const MiniBarPlacement::ScreenArea plain = area(0, 0, 1024, 768);
  // Below a 30-pixel panel (450 twips), beside a 64-pixel dock (960 twips).
  const MiniBarPlacement::ScreenArea panelled = area(64, 30, 960, 738, false);
  // A second screen at 1280, 320 pixels wide (4800 twips): too narrow for both rules.
  const MiniBarPlacement::ScreenArea narrow = area(1280, 0, 320, 240);
  const Case cases[] = {
      {400, 300, plain, 0, -30},
      {500, 0, plain, 0, -30},
      {501, -30, plain, 501, -30},
      {600, 2000, plain, 600, -30},
      {-900, 10, plain, 0, -30},
      {10434, 45, plain, 10434, -30},
      {10435, 45, plain, 10935, -30},
      {14000, 0, plain, 10935, -30},
      {20000, 0, plain, 10935, -30},
      // Never over the panel, never over the dock: the area's edges are the snap edges.
      {1000, 0, panelled, 960, 450},
      {1461, 0, panelled, 1461, 450},
      {0, 300, panelled, 960, 450},
      {10434, -30, panelled, 10434, 450},
      {10435, 0, panelled, 10935, 450},
      // The right edge wins, so the restore icon stays on the screen.
      {19500, 0, narrow, 19200 + 4800 - 4425, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " on " << c.area.available.left() << ","
                                    << c.area.available.top() << " " << c.area.available.width());
    const QPointF at = MiniBarPlacement::snapped({c.left, c.top}, c.area);
    EXPECT_DOUBLE_EQ(at.x(), c.endsLeft);
    EXPECT_DOUBLE_EQ(at.y(), c.endsTop);
  }
}

TEST(MiniBarPlacementTest, AChangedScreenKeepsTheBarOnItsFreeArea) {
  struct Case {
    const char* what;
    double left;
    MiniBarPlacement::ScreenArea area;
    double endsLeft, endsTop;
  };
  const Case cases[] = {
      // No snapping: a bar well inside stays where it is, at the top edge.
      {"unchanged", 300, area(0, 0, 1024, 768), 300, -30},
      {"a panel came along the top", 300, area(0, 30, 1024, 738, false), 300, 450},
      {"the screen shrank to 800 pixels", 10047, area(0, 0, 800, 600), 12000 - 4425, -30},
      {"its screen went: on the one left", 25000, area(0, 0, 1280, 1024), 19200 - 4425, -30},
      {"a dock came on the left", 100, area(64, 0, 960, 768), 960, -30},
      {"another screen above it", 300, area(0, 1024, 1280, 1024, false), 300, 15360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPointF at = MiniBarPlacement::kept({c.left, -30}, c.area);
    EXPECT_DOUBLE_EQ(at.x(), c.endsLeft);
    EXPECT_DOUBLE_EQ(at.y(), c.endsTop);
  }
}

TEST_F(MinFrameTest, OpensAsATopMostStripAtItsPlaceOnTheScreen) {
  ASSERT_LT(Variable::CurUser.Level, 10);
  showBar();
  const int screenWidth = bar->screen()->geometry().width();
  // Left (screen − bar) × 0.68 in twips, top two pixels above the screen once shown.
  EXPECT_EQ(bar->pos(), QPoint(Twips::toPx((Twips::fromPx(screenWidth) - MiniBarPlacement::kWidth) * 0.68), -2));
  if (screenWidth == 1280) {
    EXPECT_EQ(bar->x(), 670);  // (19200 − 4425) × 0.68 = 10047 twips
  }
  EXPECT_EQ(bar->size(), QSize(295, 26));
  EXPECT_TRUE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(bar->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(bar->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(bar->Timer1().isActive());
  EXPECT_EQ(bar->Timer1().interval(), 1000);
  EXPECT_TRUE(bar->Timer2().isActive());
  EXPECT_EQ(bar->Timer2().interval(), 500);
  EXPECT_EQ(bar->TickCount(), 0);
  // The magenta corners below the rounded edge are cut out of the window; the strip is not.
  QWindow* native = bar->windowHandle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !native->mask().isEmpty(); }, 5000));
  EXPECT_FALSE(native->mask().contains(QPoint(0, 25)));
  EXPECT_FALSE(native->mask().contains(QPoint(294, 25)));
  EXPECT_TRUE(native->mask().contains(QPoint(150, 1)));
  EXPECT_TRUE(native->mask().contains(QPoint(150, 24)));
  // The level shows from the first moment.
  EXPECT_EQ(bar->Content()->text(), QString::number(Variable::CurUser.Level) + QStringLiteral(" 级 子爵"));
}

TEST_F(MinFrameTest, TheFillFollowsTheShareAndStaysWithinTheTrack) {
  stopTimers();
  showBar();
  const int full = bar->MinImg(MinFrame::Track)->width() - 2;
  ASSERT_EQ(full, 147);
  struct Case {
    double value;
    int width;
  };
  const Case cases[] = {{-1, 0},
                        {2, 147},
                        {0, 0},
                        {1, 147},
                        {1.0 / 3, 49},
                        {std::numeric_limits<double>::quiet_NaN(), 0},
                        {std::numeric_limits<double>::infinity(), 147}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    bar->setpVal(c.value);
    EXPECT_EQ(fillWidth(), c.width);
  }
}

TEST_F(MinFrameTest, LevelExperienceAndLevelUpTime) {
  stopTimers();
  struct Case {
    qint16 level;
    qint32 lExp;
    double xExp;
    qint32 doubleExp;
    const char* content;
    qint32 lExpAfter;
    int fill;
    const char* label2;
  };
  const Case cases[] = {
      // rest 200, boost 80: (200 − 80) ÷ 4 + 10 minutes; with 30 doubled minutes 200 ÷ 8.
      {1, 40, 1, 10, "1 级 子爵", 40, 25, "升级时间：40分"},
      {1, 40, 1, 30, "1 级 子爵", 40, 25, "升级时间：25分"},
      // One second brings xExp ÷ 15, halves to the even neighbour.
      {1, 40, 7.5, 0, "1 级 子爵", 40, 25, "升级时间：07分"},
      {1, 41, 7.5, 0, "1 级 子爵", 42, 26, "升级时间：07分"},
      {1, 40, 22.5, 0, "1 级 子爵", 42, 26, "升级时间：02分"},
      {1, 43, 22.5, 0, "1 级 子爵", 44, 27, "升级时间：02分"},
      {3, 100, 2, 0, "3 级 子爵", 100, 10, "升级时间：168分"},
      // A third of level 2's 720 points; no gain rate, no time.
      {2, 240, 0, 0, "2 级 子爵", 240, 49, "升级时间：--分"},
      {10, 0, 0, 0, "10 级 伯爵", 0, 0, "升级时间：--分"},
      {1, 240, 0, 0, "1 级 子爵", 240, 147, "升级时间：--分"},
      {1, 236, 3, 0, "1 级 子爵", 236, 145, "升级时间：00分"},
      {49, 0, 15, 0, "49 级 亲王", 1, 0, "升级时间：4900分"},
      {55, 0, 0, 0, "55 级", 0, 0, "升级时间：--分"},
      {79, 0, 0, 0, "79 级 国王", 0, 0, "升级时间：--分"},
      {80, 0, 0, 0, "80 级 皇帝", 0, 0, "升级时间：--分"},
      // Beyond the level's points: a full bar and a time counted back.
      {1, 300, 0, 0, "1 级 子爵", 300, 147, "升级时间：--分"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << "/" << c.lExp << "/" << c.xExp << "/" << c.doubleExp);
    setAccount(c.level, c.lExp, c.xExp, c.doubleExp);
    bar->ShowLevelInfo();
    EXPECT_EQ(bar->Content()->text(), QString::fromUtf8(c.content));
    EXPECT_EQ(Variable::CurUser.L_Exp, c.lExpAfter);
    EXPECT_EQ(bar->MinImg(MinFrame::Fill)->width(), c.fill);
    EXPECT_EQ(bar->Label2()->text(), QString::fromUtf8(c.label2));
  }
  // No account data yet: nothing gained, an empty bar, no time.
  setAccount(0, 17, 15, 0);
  bar->ShowLevelInfo();
  EXPECT_EQ(Variable::CurUser.L_Exp, 17);
  EXPECT_EQ(bar->MinImg(MinFrame::Fill)->width(), 0);
  EXPECT_EQ(bar->Label2()->text(), QStringLiteral("升级时间：--分"));
}

TEST_F(MinFrameTest, TheFiftyFirstIdleTickRefreshesAndShowsTheNotices) {
  stopTimers();
  setSwitches({{QStringLiteral("msg"), QStringLiteral("4")}});
  showBar();
  const int refreshesBefore = requestsOf(QStringLiteral("server.asp"), QStringLiteral("getUserInfo"));
  tick(50);
  EXPECT_EQ(bar->TickCount(), 50);
  EXPECT_EQ(requestsOf(QStringLiteral("msg.asp")), 0);
  EXPECT_EQ(requestsOf(QStringLiteral("bh.asp")), 0);
  EXPECT_EQ(requestsOf(QStringLiteral("server.asp"), QStringLiteral("getUserInfo")), refreshesBefore);
  EXPECT_EQ(bar->height(), 26);

  tick(1);
  EXPECT_EQ(bar->TickCount(), 0);
  EXPECT_EQ(requestsOf(QStringLiteral("msg.asp")), 1);
  EXPECT_EQ(requestsOf(QStringLiteral("bh.asp")), 1);
  EXPECT_EQ(requestsOf(QStringLiteral("server.asp"), QStringLiteral("refreshdata")), 1 + (refreshesBefore > 0 ? 1 : 0));
  EXPECT_EQ(requestsOf(QStringLiteral("server.asp"), QStringLiteral("getUserInfo")), refreshesBefore + 1);
  // Four unread messages: two rows and the notice the service's counter gives.
  EXPECT_EQ(bar->height(), Twips::toPx(735));
  EXPECT_EQ(bar->Label1()->text(), QStringLiteral("您有4未读消息。"));
  EXPECT_TRUE(bar->MsgFlash());
  EXPECT_FALSE(bar->BhFlash());

  // The message icon flashes: Timer2 toggles it every half second; the other icon stays.
  QWidget* icon = bar->MinImg(MinFrame::MessageIcon);
  ASSERT_TRUE(icon->isVisible());
  bar->Timer2_Timer();
  EXPECT_FALSE(icon->isVisible());
  bar->Timer2_Timer();
  EXPECT_TRUE(icon->isVisible());
  EXPECT_TRUE(bar->MinImg(MinFrame::RefusedIcon)->isVisible());
  bar->Timer2().start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !icon->isVisible(); }, 3000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return icon->isVisible(); }, 3000));

  // Counting starts again: the next refresh is 51 ticks away.
  tick(50);
  EXPECT_EQ(requestsOf(QStringLiteral("msg.asp")), 1);
  tick(1);
  EXPECT_EQ(requestsOf(QStringLiteral("msg.asp")), 2);
}

TEST_F(MinFrameTest, NoticesWaitWhileTheMainWindowIsShownAndRefusedFilesFlashTheirIcon) {
  stopTimers();
  setSwitches({{QStringLiteral("msg"), QStringLiteral("2")}, {QStringLiteral("bh"), QStringLiteral("3")}});
  showBar();
  host->main.show();
  tick(51);
  EXPECT_EQ(requestsOf(QStringLiteral("msg.asp")), 1);
  EXPECT_EQ(bar->height(), 26);
  EXPECT_FALSE(bar->MsgFlash());
  EXPECT_FALSE(bar->BhFlash());

  host->main.hide();
  tick(51);
  // Both notices: the refused files' text, asked second, is the one shown; both icons flash.
  EXPECT_EQ(bar->Label1()->text(), QStringLiteral("您有3个文件审核未通过。"));
  EXPECT_TRUE(bar->MsgFlash());
  EXPECT_TRUE(bar->BhFlash());
  bar->Timer2_Timer();
  EXPECT_FALSE(bar->MinImg(MinFrame::MessageIcon)->isVisible());
  EXPECT_FALSE(bar->MinImg(MinFrame::RefusedIcon)->isVisible());
}

TEST_F(MinFrameTest, NoticeClicksOpenTheirPageAndClearTheirFlag) {
  stopTimers();
  const QString bin = folder->file(QStringLiteral("bin"));
  const QString record = folder->file(QStringLiteral("opened.txt"));
  folder->write(QStringLiteral("bin/xdg-open"),
                QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
  QFile::setPermissions(bin + QStringLiteral("/xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", (bin + QStringLiteral(":")).toUtf8() + path);
  qunsetenv("BROWSER");
  GuiFrontend gui;
  setFrontend(&gui);
  const QString site = Variable::SiteRoot();
  const QString messages = site + QStringLiteral("pay/useradmin_message.asp");
  const QString refused = site + QStringLiteral("pay/useradmin_bohui_fileadmin.asp");
  QStringList expected;
  const auto opened = [&] {
    const QByteArray want = (expected.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    return QTest::qWaitFor([&] { return folder->read(QStringLiteral("opened.txt")) == want; }, 10000);
  };
  showBar();

  // The row lights under the mouse.
  EXPECT_TRUE(bar->MinImg(MinFrame::Row)->parentWidget()->isHidden());
  bar->showMsg(QStringLiteral("您有4未读消息。"));
  bar->showbhts(QStringLiteral("您有3个文件审核未通过。"));
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(bar->MinImg(MinFrame::Row)->mapToGlobal(QPoint(5, 5))),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar->MinImg(MinFrame::Row), &move);
  EXPECT_TRUE(bar->MinImg(MinFrame::Row)->isHidden());
  EXPECT_TRUE(bar->MinImg(MinFrame::RowLit)->isVisible());

  // The notice text is the refused files' one: its click clears that flag only.
  click(bar->Label1());
  expected << messages;
  EXPECT_TRUE(opened());
  EXPECT_FALSE(bar->BhFlash());
  EXPECT_TRUE(bar->MsgFlash());
  EXPECT_EQ(bar->height(), 26);
  EXPECT_FALSE(bar->MinImg(MinFrame::Row)->isHidden());
  EXPECT_TRUE(bar->MinImg(MinFrame::RowLit)->isHidden());
  EXPECT_TRUE(bar->MinImg(MinFrame::Row)->parentWidget()->isHidden());

  // The message icon, caught while flashed off, comes back and stops.
  bar->Timer2_Timer();
  ASSERT_FALSE(bar->MinImg(MinFrame::MessageIcon)->isVisible());
  bar->MinImg(MinFrame::MessageIcon)->show();
  click(bar->MinImg(MinFrame::MessageIcon));
  expected << messages;
  EXPECT_TRUE(opened());
  EXPECT_FALSE(bar->MsgFlash());
  EXPECT_TRUE(bar->MinImg(MinFrame::MessageIcon)->isVisible());

  bar->showbhts(QStringLiteral("您有3个文件审核未通过。"));
  EXPECT_EQ(bar->height(), 49);
  click(bar->MinImg(MinFrame::RefusedIcon));
  expected << refused;
  EXPECT_TRUE(opened());
  EXPECT_FALSE(bar->BhFlash());
  EXPECT_EQ(bar->height(), 26);

  // A message notice's text clears the message flag.
  bar->showMsg(QStringLiteral("您有4未读消息。"));
  click(bar->Label1());
  expected << messages;
  EXPECT_TRUE(opened());
  EXPECT_FALSE(bar->MsgFlash());
  setFrontend(ui.get());
  qputenv("PATH", path);
}

TEST_F(MinFrameTest, RestoreBringsTheMainWindowBackOnlyWhenItIsHidden) {
  stopTimers();
  showBar();
  host->main.show();
  click(bar->MinImg(MinFrame::RestoreIcon));
  EXPECT_EQ(host->restored, 0);
  EXPECT_TRUE(bar->isVisible());

  host->main.hide();
  click(bar->MinImg(MinFrame::RestoreIcon));
  EXPECT_EQ(host->restored, 1);
  EXPECT_TRUE(host->main.isVisible());
  // Closed and gone: a new bar starts afresh.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.isNull(); }, 5000));
}

TEST_F(MinFrameTest, ADragEndsAtTheTopEdgeAndSnapsNearTheSides) {
  stopTimers();
  showBar();
  const int screenWidth = bar->screen()->geometry().width();
  const int flushRight = screenWidth - bar->width();
  struct Case {
    int dropLeft;  // pixels
    int endsLeft;
  };
  // 400 twips are 26.7 pixels, 600 are 40; the right edge's zone starts 500 twips (33.3 pixels) before
  // the bar would touch it.
  const Case cases[] = {{27, 0},
                        {40, 40},
                        {-50, 0},
                        {300, 300},
                        {flushRight - 34, flushRight - 34},
                        {flushRight - 33, flushRight},
                        {flushRight + 80, flushRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropLeft);
    const QPoint grab = bar->mapToGlobal(QPoint(20, 10));
    sendMouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    const QPoint drop(c.dropLeft + 20, 300);
    sendMouse(bar, QEvent::MouseMove, (grab + drop) / 2, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseMove, drop, Qt::LeftButton);
    EXPECT_EQ(bar->pos(), QPoint(c.dropLeft, 290));
    sendMouse(bar, QEvent::MouseButtonRelease, drop, Qt::NoButton);
    EXPECT_EQ(bar->pos(), QPoint(c.endsLeft, -2));
  }
  // A press on the level's text moves the bar too.
  EXPECT_TRUE(bar->Content()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(bar->Label2()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(MinFrameTest, TicksThatArriveDuringARequestAreSkipped) {
  stopTimers();
  showBar();
  bar->showMsg(QStringLiteral("您有4未读消息。"));
  const QString path = QStringLiteral("/minibar-") + user + QStringLiteral("/slow");
  DevService::control(QStringLiteral("page"), QJsonDocument(QJsonObject{{QStringLiteral("path"), path},
                                                                        {QStringLiteral("body"), QStringLiteral("x")},
                                                                        {QStringLiteral("delay"), 0.3}})
                                                  .toJson());
  bool busy = false;
  qint16 ticksDuring = -1;
  bool iconDuring = false;
  QTimer::singleShot(50, [&] {
    busy = HttpSession::busy();
    bar->Timer1_Timer();
    bar->Timer2_Timer();
    ticksDuring = bar->TickCount();
    iconDuring = bar->MinImg(MinFrame::MessageIcon)->isVisible();
  });
  EXPECT_EQ(SubM::getHttpText(DevService::httpBase().chopped(1) + path), QStringLiteral("x"));
  ASSERT_TRUE(busy);
  EXPECT_EQ(ticksDuring, 0);
  EXPECT_TRUE(iconDuring);
  // Outside the request the same ticks count and flash.
  bar->Timer1_Timer();
  bar->Timer2_Timer();
  EXPECT_EQ(bar->TickCount(), 1);
  EXPECT_FALSE(bar->MinImg(MinFrame::MessageIcon)->isVisible());
}

TEST_F(MinFrameTest, DuringAnUploadTicksShowProgressAndRefreshOnlyAfterIt) {
  stopTimers();
  setSwitches({{QStringLiteral("msg"), QStringLiteral("1")}});
  showBar();
  const MessionInfo task = addTask(QStringLiteral("long.bin"), 48 << 20);
  int ticksDuring = 0;
  QString progress;
  int fill = -1;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (runner->SendBytes() <= (1 << 20)) return;
    watch.stop();
    // Far past the idle count, and still no refresh while sending.
    tick(60);
    ticksDuring = 60;
    progress = bar->Label2()->text();
    fill = bar->MinImg(MinFrame::Fill)->width();
    runner->Abort();
  });
  watch.start();
  runner->GO();
  ASSERT_EQ(ticksDuring, 60);
  EXPECT_EQ(requestsOf(QStringLiteral("msg.asp")), 0);
  EXPECT_EQ(bar->TickCount(), 51);  // counting stopped once the refresh fell due
  EXPECT_TRUE(progress.endsWith(QStringLiteral("/48.00MB  ") + progress.section(QStringLiteral("  "), 1)));
  EXPECT_TRUE(progress.section(QStringLiteral("  "), 1).endsWith(QLatin1Char('%')));
  EXPECT_GT(fill, 0);
  EXPECT_LT(fill, 147);
  // The first idle tick afterwards refreshes.
  tick(1);
  EXPECT_EQ(requestsOf(QStringLiteral("msg.asp")), 1);
  EXPECT_EQ(bar->TickCount(), 0);
  EXPECT_EQ(bar->Label1()->text(), QStringLiteral("您有1未读消息。"));
  EXPECT_TRUE(bar->Label2()->text().startsWith(QStringLiteral("升级时间：")));
}

TEST_F(MinFrameTest, UnderAWindowManagerItStaysAboveOrdinaryWindowsAndOutOfTheTaskBar) {
  stopTimers();
  QWidget other;
  other.setWindowTitle(QStringLiteral("other"));
  other.setGeometry(500, 100, 400, 300);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  showBar();
  const WId barId = bar->winId();
  // The manager takes both windows over when it starts.
  WindowManager wm;
  ASSERT_TRUE(wm.ready());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QList<WId> managed = WindowManager::stacking();
        return managed.contains(barId) && managed.contains(other.winId());
      },
      10000));
  const QByteArray state = WindowManager::windowProperty(barId, "_NET_WM_STATE");
  EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.toStdString();
  // A utility window: task bars leave it out.
  const QByteArray type = WindowManager::windowProperty(barId, "_NET_WM_WINDOW_TYPE");
  EXPECT_TRUE(type.contains("_NET_WM_WINDOW_TYPE_UTILITY")) << type.toStdString();

  // An ordinary window raised and activated still lies below the bar.
  other.raise();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  const QList<WId> stack = WindowManager::stacking();
  EXPECT_GT(stack.indexOf(barId), stack.indexOf(other.winId()));

  // Dragged down and let go, then activated: back at the top edge.
  const QPoint grab = bar->mapToGlobal(QPoint(20, 10));
  sendMouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton);
  sendMouse(bar, QEvent::MouseMove, grab + QPoint(0, 200), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->y() > 100; }, 5000));
  bar->move(bar->x(), 250);
  bar->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(bar));
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->y() == -2; }, 5000)) << bar->y();
  sendMouse(bar, QEvent::MouseButtonRelease, grab + QPoint(0, 200), Qt::NoButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->y() == -2; }, 5000)) << bar->y();
}

// The bar under openbox in its synchronous mode (a round trip after each of its requests). The
// manager frames a new window at the screen's corner and then moves the frame to the window's
// place; a window told of its place in between believes it is at the corner. On a busy desktop
// that happens now and then; in the synchronous mode nearly every time.
class MinFrameUnderWindowManagerTest : public MinFrameTest {
 protected:
  void SetUp() override {
    MinFrameTest::SetUp();
    if (HasFatalFailure()) return;
    stopTimers();
    // A window mapped while the manager is still starting up can stay unmapped: the bar is shown
    // first and taken over, and once the manager answers its activation, it is ready for new
    // windows.
    showBar();
    wm.emplace(QStringList{QStringLiteral("--sync")});
    ASSERT_TRUE(wm->ready());
    ASSERT_TRUE(QTest::qWaitFor([&] { return managed(); }, 10000));
    bar->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar));
  }
  void TearDown() override {
    // The bar goes before its manager.
    delete bar.data();
    wm.reset();
    MinFrameTest::TearDown();
  }

  bool managed() const { return WindowManager::stacking().contains(bar->winId()); }
  // Shows the bar and waits until the manager has mapped it.
  void showManaged() {
    bar->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return managed(); }, 10000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar, 10000)) << state();
  }
  void hideManaged() {
    bar->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !managed(); }, 10000));
  }
  // What the X server and the manager say of the bar.
  std::string state() const {
    QProcess run;
    run.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(bar->winId())});
    const QByteArray info = run.waitForFinished(5000) ? run.readAllStandardOutput() : QByteArray();
    QByteArray mapState = info.mid(info.indexOf("Map State:"));
    mapState.truncate(mapState.indexOf('\n'));
    return (mapState + '\n' + WindowManager::windowProperty(bar->winId(), "WM_STATE") +
            WindowManager::windowProperty(bar->winId(), "_NET_WM_STATE") +
            WindowManager::windowProperty(bar->winId(), "_NET_WM_DESKTOP"))
        .toStdString();
  }
  // Where the X server has the bar and where Qt has it: both must be `place`.
  bool placedAt(QPoint place) const {
    return WindowManager::placeOnScreen(bar->winId()) == place && bar->pos() == place;
  }
  testing::Message where() const {
    const QPoint onScreen = WindowManager::placeOnScreen(bar->winId());
    return testing::Message() << "on the screen at " << onScreen.x() << "," << onScreen.y() << ", for Qt at "
                              << bar->x() << "," << bar->y();
  }
  // Shown and exposed, the bar is at `place` for Qt too, whether or not anything activates it;
  // activation keeps it there (the top edge of its own place, not of one it was wrongly told).
  void expectPlacedAt(QPoint place) {
    ASSERT_TRUE(bar->pos() == place) << where() << ", once exposed";
    bar->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return placedAt(place); }, 5000)) << where() << ", once active";
  }

  std::optional<WindowManager> wm;
};

// A panel along the top of the screen, as a desktop's: a dock window that asks the window
// manager to keep `height` pixels free for it (_NET_WM_STRUT_PARTIAL), so the screen's
// available area starts below it.
class TopPanel {
 public:
  explicit TopPanel(int height) {
    const int width = QGuiApplication::primaryScreen()->geometry().width();
    panel_.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    panel_.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    panel_.setGeometry(0, 0, width, height);
    const QString strut = QStringLiteral("0, 0, %1, 0, 0, 0, 0, 0, 0, %2, 0, 0").arg(height).arg(width - 1);
    QProcess::execute(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), QString::number(panel_.winId()), QStringLiteral("-f"),
                       QStringLiteral("_NET_WM_STRUT_PARTIAL"), QStringLiteral("32c"), QStringLiteral("-set"),
                       QStringLiteral("_NET_WM_STRUT_PARTIAL"), strut});
    panel_.show();
  }
  void close() { panel_.close(); }

 private:
  QWidget panel_;
};

TEST_F(MinFrameUnderWindowManagerTest, ATopPanelKeepsTheBarBelowIt) {
  QScreen* screen = bar->screen();
  const int left = bar->x();
  ASSERT_EQ(bar->y(), -2);
  // A panel comes while the bar is shown: the bar moves below it, where it was across.
  std::optional<TopPanel> panel(std::in_place, 30);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->availableGeometry().top() == 30; }, 10000))
      << "the window manager left the area at " << screen->availableGeometry().top();
  EXPECT_TRUE(QTest::qWaitFor([&] { return placedAt(QPoint(left, 30)); }, 5000)) << where();

  // A new bar opens below it and keeps there once active.
  delete bar.data();
  bar = new MinFrame(*host);
  stopTimers();
  ASSERT_NO_FATAL_FAILURE(showManaged());
  ASSERT_NO_FATAL_FAILURE(expectPlacedAt(QPoint(left, 30)));

  // Dropped near the top left corner: flush with the panel's lower edge, not over it.
  const QPoint grab = bar->mapToGlobal(QPoint(20, 10));
  sendMouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton);
  sendMouse(bar, QEvent::MouseMove, QPoint(30, 5), Qt::LeftButton);
  sendMouse(bar, QEvent::MouseButtonRelease, QPoint(30, 5), Qt::NoButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return placedAt(QPoint(0, 30)); }, 5000)) << where();

  // The panel goes: back to the screen's edge.
  panel.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->availableGeometry().top() == 0; }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return placedAt(QPoint(0, -2)); }, 5000)) << where();
}

TEST_F(MinFrameUnderWindowManagerTest, EveryNewBarOpensAtItsPlace) {
  const int screenWidth = bar->screen()->geometry().width();
  const QPoint place(Twips::toPx((Twips::fromPx(screenWidth) - MiniBarPlacement::kWidth) * 0.68), -2);
  // A new bar each time, as each minimising makes one.
  for (int count = 1; count <= 60; ++count) {
    SCOPED_TRACE(testing::Message() << "bar " << count);
    delete bar.data();
    bar = new MinFrame(*host);
    stopTimers();
    ASSERT_NO_FATAL_FAILURE(showManaged());
    ASSERT_NO_FATAL_FAILURE(expectPlacedAt(place));
  }
}

TEST_F(MinFrameUnderWindowManagerTest, ADraggedBarKeepsItsPlaceWhenShownAgain) {
  // Dragged down and across, dropped away from the edges: at the top edge where it was let go.
  const QPoint grab = bar->mapToGlobal(QPoint(20, 10));
  sendMouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton);
  sendMouse(bar, QEvent::MouseMove, QPoint(320, 300), Qt::LeftButton);
  sendMouse(bar, QEvent::MouseButtonRelease, QPoint(320, 300), Qt::NoButton);
  const QPoint dropped(300, -2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return placedAt(dropped); }, 5000)) << where();
  for (int count = 1; count <= 20; ++count) {
    SCOPED_TRACE(testing::Message() << "showing " << count);
    ASSERT_NO_FATAL_FAILURE(hideManaged());
    ASSERT_NO_FATAL_FAILURE(showManaged());
    ASSERT_NO_FATAL_FAILURE(expectPlacedAt(dropped));
  }
}

}  // namespace
