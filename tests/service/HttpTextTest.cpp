/*
 * Tests SubM::getHttpText, which turns an address into decoded text and any failure into the empty
 * text. Most tests set up a page on the dev service with page(), fetch it and compare the text;
 * others use its echo page, which reports the request as JSON. fault() makes a page of the same
 * name fail until the fault is cleared. Cookies and time limits live in the shared HttpSession, so
 * they carry over from one request to the next, and the time limits are restored after each test.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookieJar>
#include <QTcpServer>
#include <QTimer>
#include <QUuid>

#include "client/service/HttpSession.h"
#include "client/service/SubM.h"
#include "tests/support/DevService.h"

namespace {

class HttpText : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVSERVICE();
    // The site root is taken to be the dev service; the Referer test expects this address back.
    qputenv("VELTRO_SITE_ROOT", DevService::httpBase().toUtf8());
    prefix_ = QStringLiteral("/t/") + QUuid::createUuid().toString(QUuid::Id128);
  }
  // Some tests shorten or lengthen the idle limit, and the session outlives them.
  void TearDown() override {
    HttpSession::instance().setTimeLimits(HttpSession::kConnectLimitMs, HttpSession::kIdleLimitMs);
  }

  // Configures a page of the dev service and returns its full address.
  QString page(const QString& name, const QJsonObject& wanted) {
    QJsonObject s = wanted;
    s[QStringLiteral("path")] = prefix_ + QLatin1Char('/') + name;
    DevService::control(QStringLiteral("page"), QJsonDocument(s).toJson());
    return DevService::httpBase().chopped(1) + prefix_ + QLatin1Char('/') + name;
  }

  // Builds the same path as page() does for that name, so the fault lands on the page already set
  // up there.
  void fault(const QString& name, const QJsonObject& wanted) {
    QJsonObject s = wanted;
    s[QStringLiteral("path")] = prefix_ + QLatin1Char('/') + name;
    DevService::control(QStringLiteral("fault"), QJsonDocument(s).toJson());
  }

  QString prefix_;
};

// A reply that is not JSON gives an empty object. Lookups in it give empty strings, so the
// comparisons fail plainly.
QJsonObject echoOf(const QString& reply) { return QJsonDocument::fromJson(reply.toUtf8()).object(); }

TEST_F(HttpText, SendsTheNoCacheAndRefererHeaders) {
  const QJsonObject echo = echoOf(SubM::getHttpText(DevService::httpBase() + QStringLiteral("_dev/echo?x=1")));
  const QJsonObject headers = echo[QStringLiteral("headers")].toObject();
  EXPECT_EQ(echo[QStringLiteral("method")].toString(), QStringLiteral("GET"));
  EXPECT_EQ(headers[QStringLiteral("Cache-Control")].toString(), QStringLiteral("no-cache"));
  EXPECT_EQ(headers[QStringLiteral("Pragma")].toString(), QStringLiteral("no-cache"));
  // The Referer is the site root without its closing slash.
  EXPECT_EQ(headers[QStringLiteral("Referer")].toString(), DevService::httpBase().chopped(1));
}

TEST_F(HttpText, RawCharactersOutsideAsciiTravelInTheCodePage) {
  const QString base = DevService::httpBase() + QStringLiteral("_dev/echo?");
  struct Case {
    QString query;
    const char* wire;
  };
  // In code page 936 the first character is the two bytes D6 D0, where UTF-8 would need three. The
  // last one lies beyond 16 bits and is two units in a QString; it must travel as one four-byte
  // character and not as two halves.
  const Case cases[] = {
      {QStringLiteral("name=中"), "name=%D6%D0"},
      {QStringLiteral("name=€"), "name=%80"},                  // a single byte above 127
      {QStringLiteral("name=%D6%D0&x=1"), "name=%D6%D0&x=1"},  // already encoded: unchanged
      {QStringLiteral("name=\u0627"), "name=%D8%A7"},          // not in the code page: UTF-8
      {QStringLiteral("e=\U0001F600"), "e=%F0%9F%98%80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.toStdString());
    const QJsonObject echo = echoOf(SubM::getHttpText(base + c.query));
    // Compares the query as the server received it, still encoded, so the bytes on the wire are
    // what is tested.
    EXPECT_EQ(echo[QStringLiteral("query")].toString(), QString::fromLatin1(c.wire));
  }
}

TEST_F(HttpText, ReturnsTheBodyOnlyForStatus200) {
  struct Case {
    int status;
    const char* body;
    const char* expected;
  };
  // The 404 and 500 pages carry the same body as the first 200 page, so only the status can make
  // the text disappear.
  const Case cases[] = {
      {200, "VELTROWEBMESSAGE return=OK", "VELTROWEBMESSAGE return=OK"},
      {200, "", ""},
      {404, "VELTROWEBMESSAGE return=OK", ""},
      {500, "VELTROWEBMESSAGE return=OK", ""},
      {302, "moved", ""},
      {204, "", ""},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Each case gets a page of its own, s0 to s5, so no case depends on the setup of another.
    const QString url = page(QStringLiteral("s%1").arg(i++), {{QStringLiteral("status"), c.status},
                                                              {QStringLiteral("body"), QString::fromUtf8(c.body)}});
    // An empty 200 page and a failure look the same to the caller, as both give the empty text.
    EXPECT_EQ(SubM::getHttpText(url), QString::fromUtf8(c.expected));
  }
}

TEST_F(HttpText, CookieSetByOneReplyGoesBackWithTheNext) {
  // A new value in each run, so a cookie left in the shared jar by another test cannot pass for
  // this one.
  const QString token = QUuid::createUuid().toString(QUuid::Id128);
  const QString setter =
      page(QStringLiteral("login"), {{QStringLiteral("body"), QStringLiteral("ok")},
                                     {QStringLiteral("cookies"), QJsonObject{{QStringLiteral("VSID"), token}}}});
  ASSERT_EQ(SubM::getHttpText(setter), QStringLiteral("ok"));
  const QJsonObject echo = echoOf(SubM::getHttpText(DevService::httpBase() + QStringLiteral("_dev/echo")));
  EXPECT_EQ(echo[QStringLiteral("cookies")].toObject()[QStringLiteral("VSID")].toString(), token);
  // The one store the web view will mirror holds it too.
  const auto cookies = HttpSession::instance().cookieJar()->cookiesForUrl(QUrl(DevService::httpBase()));
  // Searches the list, since the jar may hold further cookies for this address.
  EXPECT_TRUE(std::any_of(cookies.begin(), cookies.end(),
                          [&](const QNetworkCookie& c) { return c.value() == token.toUtf8(); }));
}

TEST_F(HttpText, FailuresGiveTheEmptyText) {
  // A refused port: listen, learn the port, close.
  QTcpServer server;
  // No port is named, so the system picks a free one. Once the listener is closed, a connection to
  // that port is refused.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  const quint16 closedPort = server.serverPort();
  server.close();
  // QString treats null and empty as equal, so this accepts either.
  EXPECT_EQ(SubM::getHttpText(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)), QString());

  // A reset connection and a body cut short, each on a page that answers well once the fault is gone.
  for (const char* mode : {"refuse", "truncate"}) {
    SCOPED_TRACE(mode);
    const QString name = QString::fromLatin1(mode);
    // The good page is set up first. The second fetch can then show that the failure came from the
    // fault and that the session recovers from it.
    const QString url = page(name, {{QStringLiteral("body"), QStringLiteral("VELTROWEBMESSAGE return=OK")}});
    // The HTTP layer may retry a GET once on a fresh connection; the fault stays until cleared.
    fault(name, {{QStringLiteral("mode"), name}});
    EXPECT_EQ(SubM::getHttpText(url), QString());
    fault(name, {{QStringLiteral("mode"), QStringLiteral("clear")}});
    EXPECT_EQ(SubM::getHttpText(url), QStringLiteral("VELTROWEBMESSAGE return=OK"));
  }

  // Neither a text that is no address nor a null string gets special treatment: both end in the
  // empty text.
  EXPECT_EQ(SubM::getHttpText(QStringLiteral("not a url")), QString());
  EXPECT_EQ(SubM::getHttpText(QString()), QString());
}

TEST_F(HttpText, ServerThatNeverAnswersEndsAtTheIdleLimit) {
  // The page would hang for 20 s, while 800 ms of silence is allowed, so the call has to give up
  // early.
  HttpSession::instance().setTimeLimits(HttpSession::kConnectLimitMs, 800);
  EXPECT_EQ(SubM::getHttpText(DevService::httpBase() + QStringLiteral("_dev/hang?seconds=20")), QString());
  // A slow answer inside the limit still arrives.
  HttpSession::instance().setTimeLimits(HttpSession::kConnectLimitMs, 5000);
  // A delay of 0.3 s is well inside the 5000 ms set above, so waiting alone is no failure.
  const QString slow =
      page(QStringLiteral("slow"), {{QStringLiteral("body"), QStringLiteral("late")}, {QStringLiteral("delay"), 0.3}});
  EXPECT_EQ(SubM::getHttpText(slow), QStringLiteral("late"));
}

TEST_F(HttpText, DecodesTheBodyByItsDeclaredCharset) {
  // The body goes to the service in base64, because these bytes are not valid UTF-8 and JSON could
  // not carry them as text. In GB2312 they are the two expected characters.
  const QString gb = page(QStringLiteral("gb"),
                          {{QStringLiteral("body_b64"), QString::fromLatin1(QByteArray("\xD6\xD0\xCE\xC4").toBase64())},
                           {QStringLiteral("content_type"), QStringLiteral("text/html; charset=gb2312")}});
  EXPECT_EQ(SubM::getHttpText(gb), QStringLiteral("中文"));
  const QString utf8 =
      page(QStringLiteral("u8"),
           {{QStringLiteral("body_b64"), QString::fromLatin1(QStringLiteral("中文").toUtf8().toBase64())},
            {QStringLiteral("content_type"), QStringLiteral("text/plain; charset=UTF-8")}});
  EXPECT_EQ(SubM::getHttpText(utf8), QStringLiteral("中文"));
  // D6 opens a two-byte sequence in UTF-8, but D0 is no valid second byte. The text therefore
  // cannot be UTF-8, and the code page is used instead.
  const QString bare = page(QStringLiteral("bare"),
                            {{QStringLiteral("body_b64"), QString::fromLatin1(QByteArray("\xD6\xD0").toBase64())},
                             {QStringLiteral("content_type"), QStringLiteral("text/plain")}});
  EXPECT_EQ(SubM::getHttpText(bare), QStringLiteral("中")) << "no charset and not UTF-8: code page 936";
}

// The call blocks its caller but still lets timers run. Code in a timer can therefore be entered
// in the middle of a request and needs busy() to notice it.
TEST_F(HttpText, TimersSeeTheRequestAsBusy) {
  const QString slow =
      page(QStringLiteral("busy"), {{QStringLiteral("body"), QStringLiteral("x")}, {QStringLiteral("delay"), 0.3}});
  bool sawBusy = false;
  QTimer probe;
  // Once true, the flag stays true, so later ticks cannot undo it. With a tick every 20 ms and a
  // delay of 300 ms there are many chances to see the request.
  QObject::connect(&probe, &QTimer::timeout, [&] { sawBusy = sawBusy || HttpSession::busy(); });
  probe.start(20);
  EXPECT_EQ(SubM::getHttpText(slow), QStringLiteral("x"));
  EXPECT_TRUE(sawBusy);
  // The busy state has to end with the request, or timers would hold back for good.
  EXPECT_FALSE(HttpSession::busy());
}

}  // namespace
