/*
 * Drives a real main window against the dev service and checks what it draws, which addresses it
 * opens and which requests it sends. The fixtures build on MainWindowTest: the tick and goods ones
 * log in and stop the window's timer during SetUp, while the links one stays logged out and puts a
 * recording script in the place of the browser. Page loads, script answers, requests and opened
 * addresses arrive asynchronously, so they are awaited by turning events with EventWait::step()
 * under a time limit, and a missing one ends in a failed check instead of a hang. Spies are made
 * before the navigation they watch.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include "client/install/Module1.h"
#include "client/service/SubM.h"
#include "client/state/Variable.h"
#include "client/ui/AccountPanel.h"
#include "client/ui/Button.h"
#include "client/ui/GoodsBinding.h"
#include "client/ui/ExperiencePanel.h"
#include "client/ui/GuiFrontend.h"
#include "client/ui/LoginPanel.h"
#include "client/ui/MenuBar.h"
#include "client/ui/MouseReportingLink.h"
#include "client/ui/MouseReportingPicture.h"
#include "client/ui/SiteLinks.h"
#include "client/ui/skin/VbColor.h"
#include "client/ui/web/WebDocument.h"
#include "client/ui/web/WebView.h"
#include "platform/EventWait.h"
#include "platform/Paths.h"
#include "tests/support/DevService.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

// Whether the view's document has finished loading (bounded wait for the page's answer).
bool documentComplete(WebView* view) {
  // `came` is kept apart from `state` because an empty answer would otherwise look like no answer
  // yet. After a timeout `state` is still empty, which compares unequal to "complete" and gives
  // false.
  QString state;
  bool came = false;
  view->page()->runJavaScript(QStringLiteral("document.readyState"), [&](const QVariant& v) {
    state = v.toString();
    came = true;
  });
  QElapsedTimer clock;
  clock.start();
  while (!came && clock.elapsed() < 5000) EventWait::step();
  return state == QLatin1String("complete");
}

// Waits (bounded) for the page load that ends at address.
bool waitForPage(WebView* view, QSignalSpy& done, const QString& address) {
  // Looks at up to five finished loads, since an earlier page may finish before the wanted one.
  // The limits add up to 5 × (20 s + 5 s) = 125 s at worst.
  for (int loads = 0; loads < 5; ++loads) {
    // A load already recorded in the spy is taken without waiting, so the caller has to create the
    // spy before it navigates.
    if (done.isEmpty() && !done.wait(20000)) return false;
    // Several signals recorded together count as one look; the next round then needs a fresh
    // signal.
    done.clear();
    // The view's url() names the page asked for at once; the document tells what has loaded. A
    // page is the document before it has finished: a load cut short by it ends first.
    if (view->Document().URL() == address && documentComplete(view)) return true;
  }
  return false;
}

// Hands the move straight to the widget, so the real pointer's place does not matter. sendEvent()
// returns after the event was handled, which lets the caller check the effect on its next line.
void moveOver(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

}  // namespace

// --- the account tick -------------------------------------------------------------------------

class MainWindowTickTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function. Without this check the
    // login would go through a window that was not created.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(clickLogin(user, password));
    window->Timer1().stop();  // the test ticks by hand on its own clock
    // The window asks this function for the time, and the lambda reads nowMs at each call, so
    // changing the field is enough to move the window's clock.
    window->setClock([this] { return nowMs; });
  }
  // The clock is moved before the handler runs, because the handler decides by the time whether a
  // refresh is due.
  void tickAt(qint64 ms) {
    nowMs = ms;
    window->Timer1_Timer();
  }
  QString shown(const char* name) const { return window->accountPanel()->label(name)->text(); }
  qint64 nowMs = 1000;
};

// Pins the interval to the millisecond. The first tick at 1000 refreshes, the one at 300999 is
// 299999 ms later and does not, and the one at 301000 is exactly 300000 ms later and does.
TEST_F(MainWindowTickTest, RefreshesAtTheFirstTickAndThenEvery300Seconds) {
  // The sizes are byte counts: 104857600 is 100 × 1024 × 1024 and 31457280 is 30 × 1024 × 1024,
  // which leaves the 70.00MB expected below.
  Variable::CurUser.SpaceSize = QStringLiteral("104857600");
  Variable::CurUser.FileSize = QStringLiteral("31457280");
  Variable::CurUser.Gold = 1280;
  Variable::CurUser.Diamond = 2.5;
  Variable::CurUser.PetName = QStringLiteral("小明");
  // Both counts are taken after the login, so requests sent during SetUp do not disturb the
  // comparisons.
  const int refreshes = countOf(QStringLiteral("server.asp"), QStringLiteral("refreshdata"));
  const int keepAlives = countOf(QStringLiteral("server.asp"), QStringLiteral("KeepAlive"));
  tickAt(1000);
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("refreshdata")), refreshes + 1);
  EXPECT_GT(countOf(QStringLiteral("server.asp"), QStringLiteral("KeepAlive")), keepAlives);
  // The labels show the figures from before the refresh.
  EXPECT_EQ(shown("txt_loginok_name"), QStringLiteral("小明"));
  EXPECT_EQ(shown("txt_loginok_gold"), QStringLiteral("1280"));
  EXPECT_EQ(shown("txt_loginok_zhuanshi"), QStringLiteral("2.5"));
  EXPECT_EQ(shown("txt_loginok_filemax"), QStringLiteral("空间：100.00MB"));
  EXPECT_EQ(shown("txt_loginok_filesize"), QStringLiteral("已用：30.00MB"));
  EXPECT_EQ(shown("txt_loginok_filesy"), QStringLiteral("剩余：70.00MB"));
  EXPECT_EQ(window->txt_online()->text(), QString::number(Variable::uCount));

  // More used than granted: 10 − 15 = −5, shown as a negative number of bytes. The tick just
  // before the interval ends must leave the old label alone, and the next one shows the new
  // figure.
  Variable::CurUser.SpaceSize = QStringLiteral("10");
  Variable::CurUser.FileSize = QStringLiteral("15");
  tickAt(1000 + 299999);
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("refreshdata")), refreshes + 1);
  EXPECT_EQ(shown("txt_loginok_filesy"), QStringLiteral("剩余：70.00MB"));  // unchanged between refreshes
  tickAt(1000 + 300000);
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("refreshdata")), refreshes + 2);
  EXPECT_EQ(shown("txt_loginok_filesy"), QStringLiteral("剩余：-5B"));
}

// The levels sit on both sides of the title boundaries: 9 and 10, 19 and 20, 49 and 50, 59 and 60,
// 79 and 80. Level 50 begins the range without a title and 60 ends it.
TEST_F(MainWindowTickTest, LevelTitlesAndFiftyToFiftyNineWithoutATitle) {
  struct Case {
    qint16 level;
    const char* shown;
  };
  const Case cases[] = {{7, "7 级 子爵"},   {9, "9 级 子爵"},   {10, "10 级 伯爵"}, {19, "19 级 伯爵"},
                        {20, "20 级 侯爵"}, {30, "30 级 公爵"}, {49, "49 级 亲王"}, {50, "50 级"},
                        {59, "59 级"},      {60, "60 级 国王"}, {79, "79 级 国王"}, {80, "80 级 皇帝"}};
  qint64 at = 1000;
  // The first level shown after the login face's "未登陆" may be one without a title.
  window->txt_exp()->setText(QStringLiteral("未登陆"));
  Variable::CurUser.Level = 55;
  // Each tick moves on by a full interval, so a refresh is due every time. The labels take the
  // figures from before the refresh, so the level set just above is the one shown whatever the
  // service answers.
  tickAt(at += 300000);
  EXPECT_EQ(window->txt_exp()->text(), QStringLiteral("55 级"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Variable::CurUser.Level = c.level;
    tickAt(at += 300000);
    EXPECT_EQ(window->txt_exp()->text(), QString::fromUtf8(c.shown));
  }
}

// The expected points put the end of level 1 at 240 (40 + 200 and 235 + 5) and that of level 2 at
// 720 (800 − 80). The times agree with 8 points a minute while boosted and 4 otherwise: 10 boosted
// minutes give 80 points and 30 plain ones 120, so 200 points take 40 minutes; with 30 boosted
// minutes they take 200 / 8 = 25. Past the level, −80 / 8 gives −10.
TEST_F(MainWindowTickTest, TheExperiencePanelOpensOnTheBarAndClosesOutside) {
  struct Case {
    qint16 level;
    qint32 lExp;
    double xExp;
    qint32 doubleExp;
    const char *points, *boost, *time;
  };
  const Case cases[] = {
      {1, 40, 1, 10, "升级所需点数:200", "升级加速：开", "预计升级时间:40分钟"},
      {1, 40, 1, 30, "升级所需点数:200", "升级加速：开", "预计升级时间:25分钟"},   // the boost reaches it
      {2, 800, 1, 0, "升级所需点数:-80", "升级加速：关", "预计升级时间:-10分钟"},  // past the level
      {1, 235, 1, 0, "升级所需点数:05", "升级加速：关", "预计升级时间:01分钟"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    Variable::CurUser.Level = c.level;
    Variable::CurUser.L_Exp = c.lExp;
    Variable::CurUser.xExp = c.xExp;
    Variable::CurUser.Doubleexp = c.doubleExp;
    // The account figures are set while the panel is closed, so its texts have to be worked out
    // when the pointer opens it.
    moveOver(window->exp_bg(), QPoint(5, 5));
    ExperiencePanel* panel = window->experiencePanel();
    // isVisibleTo() tells whether the panel would show if the window did. This fixture does not
    // show the window, so isVisible() would be false here.
    ASSERT_TRUE(panel->isVisibleTo(window.get()));
    EXPECT_EQ(panel->txt_exptxt(0)->text(), QString::fromUtf8(c.points));
    EXPECT_EQ(panel->txt_exptxt(1)->text(), QString::fromUtf8(c.boost));
    EXPECT_EQ(panel->txt_exptxt(2)->text(), QString::fromUtf8(c.time));
    moveOver(window.get(), QPoint(40, 450));
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
  }
  // The same move that opened the panel above must do nothing once the session has ended.
  window->logout();
  moveOver(window->exp_bg(), QPoint(5, 5));
  EXPECT_FALSE(window->experiencePanel()->isVisibleTo(window.get()));  // only while logged in
}

// --- menus, links and search ------------------------------------------------------------------

class MainWindowLinksTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // Addresses reach a recording xdg-open first on PATH, through the window front end.
    const QString bin = QDir::currentPath() + QStringLiteral("/links-bin");
    QDir().mkpath(bin);
    record = bin + QStringLiteral("/opened.txt");
    // The folder lies under the current directory and outlives a test, so addresses left from an
    // earlier one would be counted.
    QFile::remove(record);
    QFile script(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each address runs the script in a process of its own, hence the append. Only %1 is replaced
    // by arg(); the %s is left for the shell's printf.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
    // Closing writes out the buffered text before anything can run the script, and without the
    // execute permission set next a search along PATH would pass it over.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));
    // A desktop may name its browser in these variables; they are cleared so that neither can lead
    // past the recording script.
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    // Set before the base SetUp, so the window already finds the search address on the dev service
    // when it is created.
    qputenv("VELTRO_SEARCH_ROOT", (DevService::httpBase() + QStringLiteral("search/")).toUtf8());
    MainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    gui = std::make_unique<GuiFrontend>(window.get());
    setFrontend(gui.get());
  }
  void TearDown() override {
    qunsetenv("VELTRO_SEARCH_ROOT");
    // The front end is switched away before `gui` is destroyed, and `gui` goes before the base
    // TearDown destroys the window it was built on.
    setFrontend(ui.get());
    gui.reset();
    MainWindowTest::TearDown();
  }
  // Rereads the record until it holds at least `expected` lines or 10 seconds have passed. A
  // missing file counts as empty, and more lines than expected are returned as they are, so the
  // caller has to check the size. With 0 it turns events once and reads once.
  QStringList opened(int expected) {
    QElapsedTimer clock;
    clock.start();
    QStringList lines;
    do {
      EventWait::step();
      QFile file(record);
      lines = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                             : QStringList{};
    } while (lines.size() < expected && clock.elapsed() < 10000);
    return lines;
  }
  void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, 3)); }

  std::unique_ptr<GuiFrontend> gui;
  QString record;
};

TEST_F(MainWindowLinksTest, LinksButtonsAndSearchOpenTheirAddresses) {
  // Nobody logs in here, so the name is set by hand; it becomes part of two of the addresses
  // below, the special page and the home page's host.
  Variable::CurUser.LoginName = user;
  const QString site = Variable::SiteRoot();
  LoginPanel* login = window->loginPanel();
  QTest::mouseClick(login->btn_reg(), Qt::LeftButton);
  QTest::mouseClick(login->btn_repass(), Qt::LeftButton);
  click(window->Label3(0));  // the heading opens nothing
  // Press and release are sent apart to see the colour while the button is held. These colours
  // keep red in the lowest byte: 0x000000FF is pure red and 0x00A07814 is RGB(20, 120, 160).
  QTest::mousePress(window->Label3(1), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(window->Label3(1)->palette().color(QPalette::WindowText), VbColor::toColor(0x000000FF));
  QTest::mouseRelease(window->Label3(1), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(window->Label3(1)->palette().color(QPalette::WindowText), VbColor::toColor(0x00A07814));
  for (int i : {2, 3, 4}) click(window->Label3(i));
  // Menu2(i) is the picture that shows while entry i is highlighted, so it is brought up before it
  // is clicked.
  window->menuBar()->highlight(4);
  click(window->menuBar()->Menu2(4));
  window->menuBar()->highlight(5);
  click(window->menuBar()->Menu2(5));
  click(window->txt_adsearch());
  // Each special character has to be escaped: & becomes %26, the blank %20 and # %23. Unescaped,
  // the & would start another parameter and the # would cut off the rest as a fragment.
  window->text_search()->setText(QStringLiteral("a&b #c"));
  // The press brings up picture 1, so the release goes to that one. The member button for the home
  // page below is driven the same way.
  QTest::mousePress(window->button_search(0), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(window->button_search(1)->isVisibleTo(window.get()));
  QTest::mouseRelease(window->button_search(1), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(window->text_search()->text().isEmpty());
  window->text_search()->setText(QStringLiteral("   "));
  window->search();  // blanks only: nothing opens, the box is emptied
  EXPECT_TRUE(window->text_search()->text().isEmpty());
  QTest::mousePress(window->accountPanel()->myhome(0), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(window->accountPanel()->myhome(1), Qt::LeftButton, {}, QPoint(3, 3));

  const QString search = Variable::SearchRoot();
  // The addresses stand in the order of the clicks. The heading and the blank search have no
  // entry, so an address recorded for either would break the comparison.
  const QStringList expected = {
      site + QStringLiteral("pay/reg.asp"),
      site + QStringLiteral("pay/repassword.asp"),
      site + QStringLiteral("pay/umbox.asp"),
      site + QStringLiteral("user/special-") + user + QStringLiteral(".html"),
      site + QStringLiteral("pay/useradmin_fileadmin.asp"),
      site + QStringLiteral("pay/useradmin_special_admin.asp"),
      site + QStringLiteral("pay/shop.asp"),
      site + QStringLiteral("soft/help.asp"),
      search,
      search + QStringLiteral("?action=search&key=a%26b%20%23c"),
      QStringLiteral("http://%1.127.0.0.1:%2/").arg(user).arg(DevService::httpPort()),
  };
  const QStringList got = opened(int(expected.size()));
  ASSERT_EQ(got.size(), expected.size()) << got.join(u' ').toStdString();
  // Each address starts a browser of its own, and those may record in any order: compared as
  // sets of addresses, each once.
  QStringList gotUrls, expectedUrls;
  // Both lists pass through QUrl into the fully encoded form, so the same address escaped in two
  // ways still compares equal.
  for (const QString& address : got) gotUrls << QUrl::fromEncoded(address.toUtf8()).toString(QUrl::FullyEncoded);
  for (const QString& address : expected)
    expectedUrls << QUrl(address, QUrl::TolerantMode).toString(QUrl::FullyEncoded);
  gotUrls.sort();
  expectedUrls.sort();
  EXPECT_EQ(gotUrls, expectedUrls);
}

TEST_F(MainWindowLinksTest, DisabledMenuEntriesNeverReactAndHomeShowsTheMainPage) {
  // Without a login entries 1 to 4 are disabled, so the pointer must not bring up their
  // highlighted pictures, while entry 5 reacts.
  for (int i : {1, 2, 3, 4}) {
    moveOver(window->menuBar()->Menu1(i), QPoint(5, 5));
    EXPECT_FALSE(window->menuBar()->Menu2(i)->isVisibleTo(window.get())) << i;
  }
  moveOver(window->menuBar()->Menu1(5), QPoint(5, 5));
  EXPECT_TRUE(window->menuBar()->Menu2(5)->isVisibleTo(window.get()));
  EXPECT_FALSE(window->menuBar()->Menu2(0)->isVisibleTo(window.get()));
  // Calls the click handler directly, past the pictures, to show that entries 2 and 3 open nothing
  // even then.
  for (int i : {2, 3}) window->menuClicked(i);
  EXPECT_TRUE(opened(0).isEmpty());
  // The entries stand 80 pixels apart from x = 100, so entry 3 is at 340.
  EXPECT_EQ(window->menuBar()->Menu1(3)->pos(), QPoint(100 + 80 * 3, 39));
  // The spy sees only loads that end after it was made, so the address is compared first and a
  // load is awaited only when it differs.
  QSignalSpy done(window->web(), &WebView::DownloadComplete);
  EXPECT_TRUE(window->web()->url().toString() == SiteLinks::homePage() ||
              waitForPage(window->web(), done, SiteLinks::homePage()));
}

TEST_F(MainWindowLinksTest, TheSearchBoxIsRevealedOnItsPlaceAndHiddenWhenLeftEmpty) {
  QLineEdit* box = window->text_search();
  EXPECT_FALSE(box->isVisibleTo(window.get()));
  // The click goes to the window, since the box is hidden; the window has to recognise the place
  // the box takes up.
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, box->geometry().center());
  EXPECT_TRUE(box->isVisibleTo(window.get()));
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, box->geometry().topLeft());  // on the edge: outside
  EXPECT_FALSE(box->isVisibleTo(window.get()));
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, box->geometry().center());
  // With text in it the box stays, even after a click well outside.
  box->setText(QStringLiteral("kept"));
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(40, 450));
  EXPECT_TRUE(box->isVisibleTo(window.get()));
}

// --- the goods page ---------------------------------------------------------------------------

class MainWindowGoodsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(window->Form_Load(), btn_loginout::Start::Shown);  // the page shows on the screen
    ASSERT_TRUE(clickLogin(user, password));
    window->Timer1().stop();
  }
  // Shows the page and waits until the window has bound it (the home page may finish first).
  void show(const QString& address) {
    // Waits for the load of the page alone; a test that needs the items bound calls
    // waitForBinding() afterwards.
    QSignalSpy done(window->web(), &WebView::DownloadComplete);
    window->web()->Navigate(address);
    ASSERT_TRUE(waitForPage(window->web(), done, address));
  }
  // Runs the code in the page and returns its result as text. A script that fails, or one that
  // gives no answer within 5 seconds, yields an empty string.
  QString script(const QString& code) {
    QString answer;
    bool came = false;
    window->web()->page()->runJavaScript(code, [&](const QVariant& v) {
      answer = v.toString();
      came = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!came && clock.elapsed() < 5000) EventWait::step();
    return answer;
  }
  // The window binds the items when the page has loaded, which may be a little after the test
  // has seen it load: the info panel is hidden once they are bound.
  bool waitForBinding() {
    const QString hidden = QStringLiteral("none");
    QElapsedTimer clock;
    clock.start();
    while (infoPanelDisplay() != hidden && clock.elapsed() < 20000) EventWait::step();
    // Asks once more after the loop, so a panel hidden just as the time ran out still counts.
    return infoPanelDisplay() == hidden;
  }
  // Reads the computed style, which also covers a value set by a style sheet. If the page has no
  // InfoPanel the script fails and the empty answer is not taken for "none".
  QString infoPanelDisplay() {
    return script(QStringLiteral("getComputedStyle(document.getElementById('InfoPanel')).display"));
  }
  void clickItem(int id) { window->web()->Document().getElementById(QStringLiteral("sy%1").arg(id)).click(); }
  int uses() const { return countOf(QStringLiteral("goodusebox.asp")); }
  // Clicks reach the client in their order: once this many requests came, no other is on its way.
  bool waitForUses(int count) {
    QElapsedTimer clock;
    clock.start();
    while (uses() < count && clock.elapsed() < 20000) EventWait::step();
    // Compares for equality, so one request too many fails just as one too few does.
    return uses() == count;
  }
};

TEST_F(MainWindowGoodsTest, TheMemberButtonShowsTheGoodsPageAndAClickUsesTheItem) {
  // Makes the service answer a use of item 1 with success; it has to be set before the click that
  // sends the request.
  setSwitches({{QStringLiteral("goods"), QJsonObject{{QStringLiteral("1"), QStringLiteral("Success:OK->")}}}});
  QSignalSpy done(window->web(), &WebView::DownloadComplete);
  QTest::mousePress(window->accountPanel()->mywuping(0), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(window->accountPanel()->mywuping(1), Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_TRUE(waitForPage(window->web(), done, SiteLinks::goodsPage()));
  ASSERT_TRUE(waitForBinding());

  clickItem(1);
  ASSERT_TRUE(waitForUses(1));
  // value(0) gives an empty string when no query came, so the check fails without reading past the
  // end of the list.
  EXPECT_EQ(queriesOf(QStringLiteral("goodusebox.asp")).value(0), QStringLiteral("mid=1"));
  // The count drops before the box that ends the handler.
  QElapsedTimer clock;
  clock.start();
  while (ui->boxes.isEmpty() && clock.elapsed() < 10000) EventWait::step();
  EXPECT_EQ(script(QStringLiteral("document.getElementById('amount1').innerHTML")), QStringLiteral("2"));
  ASSERT_EQ(ui->boxes.size(), 1);
  EXPECT_EQ(ui->boxes[0].icon, MsgIcon::Information);
}

TEST_F(MainWindowGoodsTest, TheItemsStillWorkAfterTheUploadFacesEditorPage) {
  setSwitches({{QStringLiteral("goods"), QJsonObject{{QStringLiteral("1"), QStringLiteral("Success:OK->")}}}});
  // The editor page has to be written into the cache folder before the window can navigate to it.
  ASSERT_FALSE(Module1::SaveResFile(109, QStringLiteral("cache/ubb.mht")).isEmpty());
  // The second round shows whether bindings pile up: a handler left from round 1 would send a
  // second request for one click, making 3 in all where exactly 2 are expected.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // The upload face shows the editor page, the home face the home page, then the goods.
    QSignalSpy done(window->web(), &WebView::DownloadComplete);
    window->web()->Navigate(Paths::programFolder() + QStringLiteral("\\cache\\ubb.mht"));
    // Takes whichever load ends next; finding the editor's text area on the next line proves that
    // it was the editor page.
    ASSERT_TRUE(done.wait(20000));
    ASSERT_FALSE(window->web()->Document().getElementById(QStringLiteral("posteditor_textarea")).isNull());
    show(SiteLinks::homePage());
    show(SiteLinks::goodsPage());
    ASSERT_TRUE(waitForBinding());
    clickItem(1);
    ASSERT_TRUE(waitForUses(round));
    QElapsedTimer clock;
    clock.start();
    while (ui->boxes.size() < round && clock.elapsed() < 10000) EventWait::step();
  }
  EXPECT_EQ(queriesOf(QStringLiteral("goodusebox.asp")),
            (QStringList{QStringLiteral("mid=1"), QStringLiteral("mid=1")}));
}

TEST_F(MainWindowGoodsTest, OnlyTheListedItemsOfTheExactAddressAreBound) {
  // Of the listed entries only 2 is a usable item number; "x", 0 and the empty piece after the
  // last comma must bind nothing.
  setSwitches({{QStringLiteral("goods_ids"), QStringLiteral("2,x,0,")}});
  show(SiteLinks::goodsPage());
  ASSERT_TRUE(waitForBinding());
  // The unbound items are clicked first. Clicks arrive in order, so once the request for item 2 is
  // there, one from item 1 or 3 would have been counted too.
  clickItem(1);
  clickItem(3);
  clickItem(2);
  ASSERT_TRUE(waitForUses(1));
  EXPECT_EQ(queriesOf(QStringLiteral("goodusebox.asp")), QStringList{QStringLiteral("mid=2")});

  // Another spelling or a query is another page: nothing is bound, the panel stays.
  setSwitches({{QStringLiteral("goods_ids"), QStringLiteral("1,2,3,")}});
  for (const QString& other :
       {Variable::ClientBase() + QStringLiteral("MyWuPing.asp"), SiteLinks::goodsPage() + QStringLiteral("?page=2")}) {
    SCOPED_TRACE(other.toStdString());
    show(other);
    // Binds by hand to get the number of items bound: 0 shows that the address was turned down,
    // although the service now lists three items.
    EXPECT_EQ(GoodsBinding::bind(*window->web()), 0);
    EXPECT_EQ(infoPanelDisplay(), QStringLiteral("block"));
  }
}

TEST_F(MainWindowTest, TheWebViewsRightAndBottomEdgesMeetItsContainers) {
  // The home face and the face over the upload panel.
  for (int face = 0; face < 2; ++face) {
    SCOPED_TRACE(face);
    if (face == 0) window->Home_Face();
    else window->Web_Face2();
    WebView* web = window->web();
    const QWidget* frame = web->parentWidget();
    // The view starts outside its container, so its width and height must make up for the offset:
    // at x = −2 in a frame 100 wide it has to be 102 wide.
    EXPECT_LT(web->x(), 0);
    EXPECT_LT(web->y(), 0);
    EXPECT_EQ(web->x() + web->width(), frame->width());
    EXPECT_EQ(web->y() + web->height(), frame->height());
  }
}
