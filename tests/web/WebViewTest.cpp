#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include "client/service/HttpSession.h"
#include "client/state/Variable.h"
#include "client/ui/web/WebEngineSetup.h"
#include "client/ui/web/WebView.h"
#include "tests/support/DevService.h"
#include "tests/support/TestFolder.h"

namespace {

// A ceiling, not a delay: the waits end as soon as their event comes, so the full 20 seconds are
// spent just when something fails.
constexpr int kLoadLimitMs = 20000;

// Counts the host handler's calls; a signal, so a test can wait for one.
class ClickRecorder : public QObject {
  Q_OBJECT
 public:
  // Raised before the signal goes out, so whoever is woken by clicked() already reads the new
  // value.
  int count = 0;
  // The function holds a bare pointer to the recorder, which must therefore outlive any call the
  // page can still cause.
  std::function<void()> handler() {
    return [this] {
      ++count;
      emit clicked();
    };
  }
 signals:
  void clicked();
};

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVSERVICE();
    // The test pages' copies under /_dev/web/veltro/client/ are the ones under ClientBase.
    qunsetenv("VELTRO_SITE_ROOT");
    // The addresses are set before the view is made and before inside() is used, as inside()
    // builds on ClientBase.
    Variable::setServiceAddresses(DevService::httpBase() + QStringLiteral("_dev/web/"), DevService::httpBase());
    view_ = std::make_unique<WebView>();
    // A fixed size and a shown window give the page a real layout; later tests read element
    // offsets and send mouse clicks by position.
    view_->resize(800, 600);
    view_->show();
  }

  // Both helpers lead to the same service and differ in the path, so a test that compares them is
  // about ClientBase and not about another host.
  QString inside(const QString& page) const { return Variable::ClientBase() + page; }
  QString outside(const QString& page) const { return DevService::httpBase() + QStringLiteral("_dev/web/") + page; }

  // Navigates and waits for the download to end.
  bool load(const QString& address) {
    // wait() reports a signal that arrives while it waits, so load() relies on Navigate()
    // returning before DownloadComplete is raised.
    QSignalSpy done(view_.get(), &WebView::DownloadComplete);
    view_->Navigate(address);
    return done.wait(kLoadLimitMs);
  }

  // Runs a script in the page's isolated world, as an observer outside the layer.
  QVariant look(const QString& script) {
    // The script's answer comes through a callback, so a local loop turns it into a return value.
    // When no answer comes in time the result stays an invalid QVariant, which reads as 0 or an
    // empty string. An isolated world shares the page's elements but not its script variables.
    QVariant result;
    QEventLoop loop;
    view_->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
      result = v;
      loop.quit();
    });
    // Tied to the loop, so a timer still pending when the function returns goes away with it.
    QTimer::singleShot(kLoadLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
  }

  // Waits, handling events, until the page's text of an element is the wanted one.
  bool waitForText(const QString& id, const QString& wanted) {
    QEventLoop loop;
    QTimer poll;
    QString last;
    // Each tick runs look(), which has a loop of its own inside this one. The last answer is kept,
    // so the result after the loop needs no further script. An id the page does not have reads as
    // an empty string, and the wait goes on.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      last = look(QStringLiteral("document.getElementById('%1').textContent").arg(id)).toString();
      if (last == wanted) loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(kLoadLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return last == wanted;
  }

  // Belongs to the fixture object, so it is destroyed after the test body's locals, such as a
  // recorder or a container widget.
  std::unique_ptr<WebView> view_;
};

TEST_F(WebViewTest, NoDocumentBeforeAnyPageAndNothingFromIt) {
  const WebDocument none = view_->Document();
  EXPECT_TRUE(none.isNull());
  EXPECT_EQ(none.URL(), QString());
  const WebElement missing = none.getElementById(QStringLiteral("box"));
  EXPECT_TRUE(missing.isNull());
  EXPECT_EQ(missing.innerHTML(), QString());
  // These calls have no result to compare; the test passes when they return without a crash on an
  // element that does not exist.
  missing.setInnerHTML(QStringLiteral("x"));
  missing.click();
  missing.setStyle(QStringLiteral("display"), QStringLiteral("none"));
}

TEST_F(WebViewTest, NavigateRaisesDownloadCompleteAndGivesTheDocument) {
  const QString address = inside(QStringLiteral("elements.html"));
  ASSERT_TRUE(load(address));
  const WebDocument doc = view_->Document();
  ASSERT_FALSE(doc.isNull());
  EXPECT_EQ(doc.URL(), address);
  // A second navigation raises it again; the old document then answers nothing.
  ASSERT_TRUE(load(outside(QStringLiteral("dialogs.html"))));
  EXPECT_EQ(doc.URL(), QString());
  EXPECT_TRUE(doc.getElementById(QStringLiteral("box")).isNull());
  EXPECT_EQ(view_->Document().URL(), outside(QStringLiteral("dialogs.html")));
}

TEST_F(WebViewTest, ElementByIdPresentAndMissing) {
  ASSERT_TRUE(load(inside(QStringLiteral("elements.html"))));
  const WebDocument doc = view_->Document();
  EXPECT_FALSE(doc.getElementById(QStringLiteral("box")).isNull());
  EXPECT_TRUE(doc.getElementById(QStringLiteral("no-such-id")).isNull());
  // An identifier is quoted into the script, never run as part of it.
  EXPECT_TRUE(doc.getElementById(QStringLiteral("');document.body.remove();('")).isNull());
  EXPECT_FALSE(doc.getElementById(QStringLiteral("box")).isNull()) << "the page is still whole";
}

TEST_F(WebViewTest, InnerHtmlReadAndWrite) {
  ASSERT_TRUE(load(inside(QStringLiteral("elements.html"))));
  const WebElement box = view_->Document().getElementById(QStringLiteral("box"));
  EXPECT_EQ(box.innerHTML(), QStringLiteral("Hello <b>world</b>"));
  EXPECT_EQ(view_->Document().getElementById(QStringLiteral("cn")).innerHTML(), QStringLiteral("中文内容"))
      << "a page in code page 936";
  // This text would break a script put together by plain insertion: %1 looks like a placeholder of
  // QString::arg(), the quotes could end a string literal, and a raw line break is not allowed
  // inside one.
  box.setInnerHTML(QStringLiteral("<i>新</i> %1 \"quoted\"\nline"));
  EXPECT_EQ(box.innerHTML(), QStringLiteral("<i>新</i> %1 \"quoted\"\nline"));
  // A null string has to empty the element, leaving no text node behind, which the child count
  // below confirms.
  box.setInnerHTML(QString());
  EXPECT_EQ(box.innerHTML(), QString());
  EXPECT_EQ(look(QStringLiteral("document.getElementById('box').childNodes.length")).toInt(), 0);
}

TEST_F(WebViewTest, TextAreaGivesWhatTheUserTyped) {
  ASSERT_TRUE(load(inside(QStringLiteral("elements.html"))));
  const WebElement area = view_->Document().getElementById(QStringLiteral("ta"));
  EXPECT_EQ(area.innerText(), QStringLiteral("initial text"));
  // Typing changes the value only; the markup keeps the initial text.
  look(
      QStringLiteral("var t=document.getElementById('ta');t.focus();t.value='';"
                     "document.execCommand('insertText', false, '用户输入 typed');"));
  EXPECT_EQ(look(QStringLiteral("document.getElementById('ta').innerHTML")).toString(), QStringLiteral("initial text"));
  EXPECT_EQ(area.innerText(), QStringLiteral("用户输入 typed"));
  // For a text area both getters give the current value, unlike the DOM's own innerHTML, which two
  // lines above still has the initial text.
  EXPECT_EQ(area.innerHTML(), QStringLiteral("用户输入 typed"));
  // The markup characters must arrive in the value as typed, neither parsed nor escaped.
  area.setInnerText(QStringLiteral("exactly <this> & that"));
  EXPECT_EQ(look(QStringLiteral("document.getElementById('ta').value")).toString(),
            QStringLiteral("exactly <this> & that"));
  area.setInnerHTML(QString());
  EXPECT_EQ(area.innerText(), QString());
}

TEST_F(WebViewTest, ClickRunsTheElementsAction) {
  ASSERT_TRUE(load(inside(QStringLiteral("elements.html"))));
  const WebElement button = view_->Document().getElementById(QStringLiteral("btn"));
  button.click();
  button.click();
  // Two clicks and the text 2 show that neither was lost nor counted twice.
  EXPECT_TRUE(waitForText(QStringLiteral("out"), QStringLiteral("2")));
}

TEST_F(WebViewTest, StyleHidesAnElementAndItTakesNoRoom) {
  ASSERT_TRUE(load(inside(QStringLiteral("elements.html"))));
  const int before = look(QStringLiteral("document.getElementById('after').offsetTop")).toInt();
  const WebElement panel = view_->Document().getElementById(QStringLiteral("hideme"));
  // Visibility alone would hide the panel but keep its room. It is display that takes the box
  // away, which gives a height of 0 and moves the element after it up.
  panel.setStyle(QStringLiteral("visibility"), QStringLiteral("hidden"));
  panel.setStyle(QStringLiteral("display"), QStringLiteral("none"));
  EXPECT_EQ(look(QStringLiteral("getComputedStyle(document.getElementById('hideme')).visibility")).toString(),
            QStringLiteral("hidden"));
  EXPECT_EQ(look(QStringLiteral("document.getElementById('hideme').offsetHeight")).toInt(), 0);
  EXPECT_LT(look(QStringLiteral("document.getElementById('after').offsetTop")).toInt(), before);
}

TEST_F(WebViewTest, OnclickReachesTheHostHandler) {
  ASSERT_TRUE(load(inside(QStringLiteral("mywuping.asp"))));
  ClickRecorder recorder;
  const WebElement good = view_->Document().getElementById(QStringLiteral("sy7"));
  good.setOnclick(recorder.handler());
  QSignalSpy clicked(&recorder, &ClickRecorder::clicked);
  // The call may arrive while click() still waits for the page's answer.
  const auto reached = [&](int n) {
    // The count is looked at first, because wait() misses a call that came during click(). A
    // timeout ends the loop, and the comparison below then gives false.
    while (clicked.count() < n && clicked.wait(kLoadLimitMs)) {}
    return clicked.count() >= n;
  };
  good.click();
  ASSERT_TRUE(reached(1));
  good.click();
  ASSERT_TRUE(reached(2));
  // Exactly 2: a handler bound twice would pass reached() but fail here.
  EXPECT_EQ(recorder.count, 2);
  EXPECT_TRUE(waitForText(QStringLiteral("pageclicks"), QStringLiteral("xx"))) << "the page's own listener still runs";
}

TEST_F(WebViewTest, OnclickNeverFromAPageOutsideClientBase) {
  ASSERT_TRUE(load(outside(QStringLiteral("elements.html"))));
  // look() runs in ApplicationWorld, so this asks for the qt object of that world, not for one in
  // the page's own script world.
  EXPECT_EQ(look(QStringLiteral("typeof qt")).toString(), QStringLiteral("undefined")) << "no channel at all";
  ClickRecorder recorder;
  const WebElement good = view_->Document().getElementById(QStringLiteral("sy7"));
  ASSERT_FALSE(good.isNull());
  good.setOnclick(recorder.handler());
  good.click();
  // The page's own reaction is waited for before the recorder is read, as a count of 0 taken too
  // early would prove nothing.
  ASSERT_TRUE(waitForText(QStringLiteral("pageclicks"), QStringLiteral("x"))) << "the click itself happened";
  // A page's own script cannot reach the host either.
  EXPECT_EQ(view_->page()->url().toString(), outside(QStringLiteral("elements.html")));
  EXPECT_EQ(recorder.count, 0);

  // The same page under ClientBase does get the channel; the next page from elsewhere loses it.
  ASSERT_TRUE(load(inside(QStringLiteral("mywuping.asp"))));
  EXPECT_EQ(look(QStringLiteral("typeof qt")).toString(), QStringLiteral("object"));
  // Being under ClientBase is not enough for the channel: this page is inside too and still goes
  // without.
  ASSERT_TRUE(load(inside(QStringLiteral("elements.html"))));
  EXPECT_EQ(look(QStringLiteral("typeof qt")).toString(), QStringLiteral("undefined"))
      << "a page the client never binds";
  ASSERT_TRUE(load(outside(QStringLiteral("elements.html"))));
  EXPECT_EQ(look(QStringLiteral("typeof qt")).toString(), QStringLiteral("undefined"));
  const WebElement again = view_->Document().getElementById(QStringLiteral("sy7"));
  again.setOnclick(recorder.handler());
  again.click();
  ASSERT_TRUE(waitForText(QStringLiteral("pageclicks"), QStringLiteral("x")));
  EXPECT_EQ(recorder.count, 0);
}

TEST_F(WebViewTest, CookieFromACoreRequestIsSeenByThePage) {
  // The view already exists here, so the cookie has to reach a live profile. The test without the
  // fixture covers the other order.
  const HttpSession::Reply set = HttpSession::instance().get(
      QUrl(DevService::httpBase() + QStringLiteral("_dev/web/setcookie?name=corecookie&value=fromCore")), {});
  ASSERT_EQ(set.status, 200);
  ASSERT_TRUE(load(inside(QStringLiteral("cookies.html"))));
  const WebDocument doc = view_->Document();
  EXPECT_TRUE(doc.getElementById(QStringLiteral("server")).innerText().contains(QStringLiteral("corecookie=fromCore")))
      << "sent with the page's request";
  EXPECT_TRUE(doc.getElementById(QStringLiteral("script")).innerText().contains(QStringLiteral("corecookie=fromCore")))
      << "visible to the page's script";
}

TEST_F(WebViewTest, CookieSetByThePageGoesWithTheNextCoreRequest) {
  // Listening starts before the load, since the cookie may be announced while the page is still
  // coming in.
  QSignalSpy added(view_->page()->profile()->cookieStore(), &QWebEngineCookieStore::cookieAdded);
  ASSERT_TRUE(load(outside(QStringLiteral("cookies.html"))));
  const auto arrived = [&] {
    // The store announces other cookies as well, so the name is searched for and a mere signal
    // does not count.
    for (const QList<QVariant>& args : added) {
      if (args.at(0).value<QNetworkCookie>().name() == "pagecookie") return true;
    }
    return false;
  };
  // Looks at what has come so far before each wait, and gives up when a wait passes without a new
  // cookie. The core request below is sent after the announcement, not just after the load.
  while (!arrived() && added.wait(kLoadLimitMs)) {}
  ASSERT_TRUE(arrived());
  const HttpSession::Reply echo =
      HttpSession::instance().get(QUrl(DevService::httpBase() + QStringLiteral("_dev/echo")), {});
  ASSERT_EQ(echo.status, 200);
  const QJsonObject request = QJsonDocument::fromJson(echo.body).object();
  const QJsonObject cookies = request.value(QStringLiteral("cookies")).toObject();
  EXPECT_EQ(cookies.value(QStringLiteral("pagecookie")).toString(), QStringLiteral("fromPage"));
  const QString header = request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Cookie")).toString();
  // Counted in the raw header because a JSON object keeps one value per name: a cookie sent twice
  // would look right in the object above but give 2 here.
  EXPECT_EQ(header.count(QStringLiteral("pagecookie=")), 1)
      << "mirrored once, not once per store: " << header.toStdString();
}

// A cookie the core holds before the first web view exists (a login at start-up) goes over too.
TEST(WebViewCookies, CookieHeldBeforeTheFirstViewIsSeenByThePage) {
  // Uses no fixture, since its SetUp would make a view before the cookie is set. The same service
  // setup is therefore repeated here.
  REQUIRE_DEVSERVICE();
  qunsetenv("VELTRO_SITE_ROOT");
  Variable::setServiceAddresses(DevService::httpBase() + QStringLiteral("_dev/web/"), DevService::httpBase());
  const HttpSession::Reply set = HttpSession::instance().get(
      QUrl(DevService::httpBase() + QStringLiteral("_dev/web/setcookie?name=early&value=beforeView")), {});
  ASSERT_EQ(set.status, 200);
  WebView view;
  view.show();
  QSignalSpy done(&view, &WebView::DownloadComplete);
  view.Navigate(Variable::ClientBase() + QStringLiteral("cookies.html"));
  ASSERT_TRUE(done.wait(kLoadLimitMs));
  EXPECT_TRUE(view.Document()
                  .getElementById(QStringLiteral("server"))
                  .innerText()
                  .contains(QStringLiteral("early=beforeView")));
}

TEST_F(WebViewTest, ScriptDialogsNeverShowNorBlock) {
  ASSERT_TRUE(view_->Silent());
  ASSERT_TRUE(load(inside(QStringLiteral("dialogs.html"))));
  // A dismissed confirm() answers false and a dismissed prompt() answers null, and the script
  // could not get to its result while a dialog held it.
  EXPECT_EQ(view_->Document().getElementById(QStringLiteral("result")).innerText(), QStringLiteral("done false null"));
}

TEST_F(WebViewTest, EditorArchiveIsServedWithItsScripts) {
  TestFolder folder;
  QFile fixture(QStringLiteral(VELTRO_SOURCE_DIR "/tests/web/editor.mht"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  // The place matters as well as the content: the same archive in another folder is refused, as
  // the test on local files shows.
  folder.write(QStringLiteral("cache/ubb.mht"), fixture.readAll());
  // The way the window names it: the program folder and "\cache\ubb.mht".
  ASSERT_TRUE(load(folder.path() + QStringLiteral("\\cache\\ubb.mht")));
  const WebDocument doc = view_->Document();
  // Waits for the page's script to have run, because the click on bbcodemode below depends on it.
  EXPECT_TRUE(waitForText(QStringLiteral("status"), QStringLiteral("script ran")));
  EXPECT_EQ(doc.getElementById(QStringLiteral("title")).innerText(), QStringLiteral("描述编辑器"));
  // A picture that could not be decoded has a natural width of 0.
  EXPECT_EQ(look(QStringLiteral("document.getElementById('logo').naturalWidth")).toInt(), 1) << "a base64 picture part";
  doc.getElementById(QStringLiteral("bbcodemode")).click();
  EXPECT_TRUE(waitForText(QStringLiteral("mode"), QStringLiteral("code")));
  const WebElement area = doc.getElementById(QStringLiteral("posteditor_textarea"));
  area.setInnerText(QStringLiteral("描述 text"));
  EXPECT_EQ(area.innerHTML(), QStringLiteral("描述 text"));
}

TEST_F(WebViewTest, TheChannelComesBackForTheServicesPagesAfterTheEditorPage) {
  TestFolder folder;
  QFile fixture(QStringLiteral(VELTRO_SOURCE_DIR "/tests/web/editor.mht"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  folder.write(QStringLiteral("cache/ubb.mht"), fixture.readAll());
  ClickRecorder recorder;
  QSignalSpy clicked(&recorder, &ClickRecorder::clicked);
  // Each of the service's pages after the editor, and after one another, has the host.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(load(inside(QStringLiteral("mywuping.asp"))));
    ASSERT_TRUE(load(folder.path() + QStringLiteral("\\cache\\ubb.mht")));
    // Gives "none" when qt is missing altogether; a qt object without a transport would give
    // "undefined" and fail.
    EXPECT_EQ(look(QStringLiteral("typeof qt === 'undefined' ? 'none' : typeof qt.webChannelTransport")).toString(),
              QStringLiteral("none"))
        << "the editor page";
    ASSERT_TRUE(load(inside(QStringLiteral("mywuping.asp"))));
    // Two service pages follow each other here, and the click is tried on the second, so a channel
    // that survived just one navigation would be noticed.
    ASSERT_TRUE(load(inside(QStringLiteral("main.asp"))));
    EXPECT_EQ(look(QStringLiteral("typeof qt")).toString(), QStringLiteral("object"));
    const WebElement good = view_->Document().getElementById(QStringLiteral("sy7"));
    good.setOnclick(recorder.handler());
    // The spy lives through both rounds, so each compares with its own start: 0 to 1, then 1 to 2.
    // One call too many, say from a handler of an earlier page, would show as well.
    const int before = int(clicked.count());
    good.click();
    while (clicked.count() == before && clicked.wait(kLoadLimitMs)) {}
    EXPECT_EQ(clicked.count(), before + 1);
  }
}

TEST_F(WebViewTest, OtherLocalFilesAreNeverShown) {
  TestFolder folder;
  folder.write(QStringLiteral("other.html"), "<p id='secret'>local</p>");
  QFile fixture(QStringLiteral(VELTRO_SOURCE_DIR "/tests/web/editor.mht"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  // The right file name and content in the wrong folder, so a check on the name alone would let it
  // through.
  folder.write(QStringLiteral("elsewhere/ubb.mht"), fixture.readAll());
  // Set up before the first refused address, so that even a page shown for a moment leaves its
  // address here.
  QSignalSpy urls(view_.get(), &QWebEngineView::urlChanged);
  view_->Navigate(folder.file(QStringLiteral("other.html")));
  view_->Navigate(QStringLiteral("file://") + folder.file(QStringLiteral("elsewhere/ubb.mht")));
  view_->Navigate(QStringLiteral("view-source:") + inside(QStringLiteral("elements.html")));
  // The one allowed navigation comes last. It gives the loop time to run, and the addresses seen
  // up to its end must be http.
  ASSERT_TRUE(load(inside(QStringLiteral("elements.html"))));
  for (const QList<QVariant>& args : urls) {
    EXPECT_EQ(args.at(0).toUrl().scheme(), QStringLiteral("http")) << args.at(0).toUrl().toString().toStdString();
  }
  EXPECT_TRUE(folder.logText().contains(QStringLiteral("{WebView.Navigate()}")));
  // A link from a page to a local file goes nowhere either.
  look(QStringLiteral("location.href='file://%1'").arg(folder.file(QStringLiteral("other.html"))));
  EXPECT_EQ(view_->Document().URL(), inside(QStringLiteral("elements.html")));
}

TEST_F(WebViewTest, NewWindowsOpenOutsideOnlyOnAClickAndOnePerClick) {
  // A recording xdg-open first on PATH stands in for the system browser.
  TestFolder folder;
  const QString log = folder.file(QStringLiteral("opened.txt"));
  folder.write(QStringLiteral("bin/xdg-open"), "#!/bin/sh\necho \"$1\" >> \"$VELTRO_OPENED_LOG\"\n");
  // Without the execute permission the search along PATH would pass over the script and find the
  // system's own xdg-open.
  QFile::setPermissions(folder.file(QStringLiteral("bin/xdg-open")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("VELTRO_OPENED_LOG", log.toLocal8Bit());
  // Put in front, not in place of the old value, so other programs are still found.
  qputenv("PATH", folder.file(QStringLiteral("bin")).toLocal8Bit() + ':' + qgetenv("PATH"));
  // Cleared so that a browser named in the environment is not opened in place of the script.
  qunsetenv("BROWSER");
  qunsetenv("DEFAULT_BROWSER");
  const auto openedSoFar = [&] {
    QFile f(log);
    QStringList by;
    if (!f.open(QIODevice::ReadOnly)) return by;
    // Keeps what follows "?by=", so an address ending in ?by=triple1 becomes triple1. One without
    // that mark gives an empty entry, which still upsets the comparison of the whole list. Before
    // the first opening there is no log and the list is empty.
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      by << line.section(QStringLiteral("?by="), 1);
    return by;
  };
  const auto opened = [&](const QString& wanted) {
    QFileSystemWatcher watcher({folder.path()});
    QEventLoop loop;
    const auto check = [&] {
      // Watching the folder tells when the log is created, but not when a line is added to it, so
      // the file is watched too once it exists.
      if (QFile::exists(log) && !watcher.files().contains(log)) watcher.addPath(log);
      if (openedSoFar().contains(wanted)) loop.quit();
    };
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, check);
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, check);
    // The first check is queued to run inside the loop: a line may already be there, and a quit()
    // before exec() would have no effect.
    QTimer::singleShot(0, &loop, check);
    QTimer::singleShot(kLoadLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return openedSoFar().contains(wanted);
  };
  // A press and release of the real mouse at an element's centre (inside the frame for "inner").
  const auto userClick = [&](const QString& id) {
    // Works out the element's centre in the view's coordinates. An element inside the frame has a
    // rectangle relative to the frame, so the frame's corner is added: frame at 100, element at 10
    // and 40 wide gives 100 + 10 + 20 = 130. An id missing from the main document is looked up in
    // the frame.
    const QVariantList at =
        look(QStringLiteral("(function(){var f=document.getElementById('frame');"
                            "var e=document.getElementById('%1')||f.contentDocument.getElementById('%1');"
                            "var r=e.getBoundingClientRect();var o=e.ownerDocument===document?{left:0,top:0}:"
                            "f.getBoundingClientRect();return [o.left+r.left+r.width/2,o.top+r.top+r.height/2];})()")
                 .arg(id))
            .toList();
    // A failed ASSERT leaves this lambda, not the test.
    ASSERT_EQ(at.size(), 2) << id.toStdString();
    // Web engine takes mouse input in the view's focus proxy, so the click is sent to that widget
    // and not to the view.
    QWidget* input = view_->focusProxy();
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(at[0].toInt(), at[1].toInt()));
  };

  const QString address = inside(QStringLiteral("windows.html"));
  ASSERT_TRUE(load(address));
  // The page has reached its loaded and timer states before the first click, so a window opened up
  // to then would stand ahead of triple1 in the final list.
  ASSERT_TRUE(waitForText(QStringLiteral("state"), QStringLiteral("loaded timer")));
  userClick(QStringLiteral("local"));
  userClick(QStringLiteral("triple"));
  EXPECT_TRUE(opened(QStringLiteral("triple1")));
  userClick(QStringLiteral("inner"));
  EXPECT_TRUE(opened(QStringLiteral("frame1")));
  userClick(QStringLiteral("blank"));
  EXPECT_TRUE(opened(QStringLiteral("blank")));
  // The page's own click is no user's: nothing; the last click's window comes after everything
  // asked for before it.
  view_->Document().getElementById(QStringLiteral("open")).click();
  userClick(QStringLiteral("open"));
  EXPECT_TRUE(opened(QStringLiteral("open")));
  // opened() shows that an entry is there; comparing the whole list shows that nothing else is.
  // The click on "local" left no entry, and the one on "triple" left a single one.
  EXPECT_EQ(openedSoFar(), (QStringList{QStringLiteral("triple1"), QStringLiteral("frame1"), QStringLiteral("blank"),
                                        QStringLiteral("open")}));
  EXPECT_EQ(view_->Document().URL(), address) << "the client's view stays on its page";
}

TEST_F(WebViewTest, DownloadsAPageStartsAreRefused) {
  const QString address = inside(QStringLiteral("mywuping.asp"));
  ASSERT_TRUE(load(address));
  // Starts from a value other than the expected one, so a handler that never ran cannot pass for a
  // refusal.
  QWebEngineDownloadRequest::DownloadState state = QWebEngineDownloadRequest::DownloadRequested;
  QString directory;
  QSignalSpy requested(view_->page()->profile(), &QWebEngineProfile::downloadRequested);
  // Slots run in the order they were connected, so this one sees the state after earlier ones have
  // dealt with the request. State and folder are copied out, so the request object is not needed
  // later.
  QObject::connect(view_->page()->profile(), &QWebEngineProfile::downloadRequested, [&](QWebEngineDownloadRequest* d) {
    state = d->state();
    directory = d->downloadDirectory();
  });
  view_->Document().getElementById(QStringLiteral("download")).click();
  ASSERT_TRUE(requested.wait(kLoadLimitMs));
  EXPECT_EQ(state, QWebEngineDownloadRequest::DownloadCancelled);
  EXPECT_FALSE(QFile::exists(directory + QStringLiteral("/file.bin")));
  EXPECT_EQ(view_->Document().URL(), address);

  // The page stays as it was, host channel included.
  ClickRecorder recorder;
  QSignalSpy clicked(&recorder, &ClickRecorder::clicked);
  const WebElement good = view_->Document().getElementById(QStringLiteral("sy7"));
  good.setOnclick(recorder.handler());
  good.click();
  // The call may already have come during click(), in which case wait() would find nothing new.
  EXPECT_TRUE(clicked.count() == 1 || clicked.wait(kLoadLimitMs));
}

TEST_F(WebViewTest, RefreshReloadsThePage) {
  ASSERT_TRUE(load(inside(QStringLiteral("elements.html"))));
  // Changes the live page only, so the original text can come back just by a real reload.
  view_->Document().getElementById(QStringLiteral("box")).setInnerHTML(QStringLiteral("changed"));
  QSignalSpy done(view_.get(), &WebView::DownloadComplete);
  view_->Refresh();
  ASSERT_TRUE(done.wait(kLoadLimitMs));
  EXPECT_EQ(view_->Document().getElementById(QStringLiteral("box")).innerHTML(), QStringLiteral("Hello <b>world</b>"));
}

TEST_F(WebViewTest, PlaceInTwipsIsCroppedByItsContainer) {
  QWidget container;
  // Smaller than the view in both directions: the view's right edge will be at -2 + 493 = 491
  // against 473, its bottom at -2 + 363 = 361 against 351.
  container.resize(473, 351);  // 7095 x 5260 twips
  view_->setParent(&container);
  view_->setLeft(-25);
  view_->setTop(-30);
  view_->setWidth(7400);
  view_->setHeight(5445);
  // At 15 twips to the pixel and rounded to the nearest, -25 gives -2, -30 gives -2, 7400 gives
  // 493 and 5445 gives 363. The geometry keeps its full size, and the container merely hides what
  // lies beyond it.
  EXPECT_EQ(view_->geometry(), QRect(-2, -2, 493, 363));
  // The twips come back as they were set; worked out from the pixels, -2 would give -30.
  EXPECT_EQ(view_->Left(), -25);
  EXPECT_EQ(view_->Height(), 5445);
  // The container deletes its children when it goes out of scope, and view_ would then delete the
  // same widget again. The checks above are EXPECTs, so this line is reached even when one fails.
  view_->setParent(nullptr);
}

// Shows a view of its own with one of the dev service's test pages, loaded.
bool shownAndLoaded(WebView& view, const QString& page) {
  view.resize(400, 300);
  view.show();
  QSignalSpy done(&view, &WebView::DownloadComplete);
  view.Navigate(DevService::httpBase() + QStringLiteral("_dev/web/") + page);
  return done.wait(kLoadLimitMs);
}

// Work ahead on other threads reads the environment while the engine starts (fontconfig, the
// D-Bus library): the engine's start, a page shown included, may replace values but adds no
// variable, which would move the table those threads read.
TEST(WebEngineStart, AddsNoVariableToTheEnvironment) {
  REQUIRE_DEVSERVICE();
  WebEngineSetup::prepare();
  const auto names = [] {
    std::set<std::string> found;
    for (char** entry = environ; *entry; ++entry)
      found.insert(std::string(*entry).substr(0, std::string(*entry).find('=')));
    return found;
  };
  const std::set<std::string> before = names();
  WebView view;
  ASSERT_TRUE(shownAndLoaded(view, QStringLiteral("dialogs.html")));
  std::set<std::string> added;
  for (const std::string& name : names())
    if (!before.count(name)) added.insert(name);
  EXPECT_TRUE(added.empty()) << "added: " << *added.begin();
}

// The view's page is composed in software (no GL context for the window and each frame), and
// what it draws reaches the window.
TEST(WebEngineStart, ThePageIsComposedInSoftwareAndReachesTheWindow) {
  REQUIRE_DEVSERVICE();
  WebView view;
  ASSERT_TRUE(shownAndLoaded(view, QStringLiteral("colour.html")));
  auto* surface = view.findChild<QQuickWidget*>();
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(surface->quickWindow()->rendererInterface(), nullptr);
  EXPECT_EQ(surface->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
  const QColor page(0x1e, 0x7b, 0xb4);
  QColor centre;
  QDeadlineTimer limit(kLoadLimitMs);
  while (centre != page && !limit.hasExpired()) {
    QTest::qWait(20);
    centre = view.grab().toImage().pixelColor(200, 150);
  }
  EXPECT_EQ(centre, page) << centre.name().toStdString();
}

}  // namespace

#include "WebViewTest.moc"
