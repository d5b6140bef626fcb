/*
 * Makes the dev service misbehave and checks that HttpSession gives up in the right way. faulty()
 * sets up a fault on a path of this test and returns its address, the shared session requests it,
 * and the test reads completed, body and problem from the reply. For redirects, the target is a
 * page that records its visitors, and caughtWith() then asks that record whether the request
 * arrived. The session is one object for the whole process, so a changed limit is put back after
 * each test.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QUuid>

#include "client/service/HttpSession.h"
#include "tests/support/DevService.h"

namespace {

// Replies from a peer that misbehaves: each must end as a failed request, soon, holding little.
class HttpLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVSERVICE();
    // A fresh identifier for each test keeps faults set by other tests or earlier runs off these
    // paths.
    prefix_ = QStringLiteral("/limits/") + QUuid::createUuid().toString(QUuid::Id128);
  }
  void TearDown() override { HttpSession::instance().setTotalLimit(HttpSession::kTotalLimitMs); }

  // A path of this test on the dev service that answers with the fault.
  QUrl faulty(const QString& name, QJsonObject fault) {
    // The fault is taken by value, so the path can be added without changing the caller's object.
    fault[QStringLiteral("path")] = prefix_ + QLatin1Char('/') + name;
    DevService::control(QStringLiteral("fault"), QJsonDocument(fault).toJson());
    // The base address ends in a slash and the prefix begins with one, so one of them is cut off.
    return QUrl(DevService::httpBase().chopped(1) + prefix_ + QLatin1Char('/') + name);
  }
  // The stand-in for another host: the same server under the name "localhost".
  QString elsewhere(const QString& marker) const {
    // Another host name makes another origin, though the same server answers. What arrives there
    // can therefore still be read through the usual address.
    return QStringLiteral("http://localhost:%1/_dev/catch?m=").arg(DevService::httpPort()) + marker;
  }
  // Compares the whole query, so only requests with exactly this marker count. The record is
  // fetched through the same session, and a reply that is no JSON array counts as 0.
  static int caughtWith(const QString& marker) {
    const QJsonArray all =
        QJsonDocument::fromJson(
            HttpSession::instance().get(QUrl(DevService::httpBase() + QStringLiteral("_dev/caught")), {}).body)
            .array();
    int n = 0;
    for (const auto& v : all) n += v.toObject()[QStringLiteral("query")].toString() == QStringLiteral("m=") + marker;
    return n;
  }

  QString prefix_;
};

TEST_F(HttpLimits, BodiesPastTheirLimitFail) {
  struct Case {
    const char* name;
    QJsonObject fault;
    qint64 limit;
  };
  // One body has no end and the other is set to 1.5e9 bytes. Each runs against a different limit,
  // which shows that the limit passed in is the one that applies.
  const Case cases[] = {
      {"endless", {{QStringLiteral("mode"), QStringLiteral("endless")}}, HttpSession::kTextLimitBytes},
      {"big",
       {{QStringLiteral("mode"), QStringLiteral("big")}, {QStringLiteral("size"), 1.5e9}},
       HttpSession::kPictureLimitBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpSession::Reply reply =
        HttpSession::instance().get(faulty(QString::fromLatin1(c.name), c.fault), {}, c.limit);
    EXPECT_FALSE(reply.completed);
    // The part received before the limit is dropped, so a caller cannot mistake it for a whole
    // body.
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_EQ(reply.problem, QStringLiteral("reply larger than %1 bytes").arg(c.limit));
  }
}

TEST_F(HttpLimits, ATrickleEndsAtTheTotalLimit) {
  // One byte every 0.2 s for 300 bytes: never idle long enough for the idle limit.
  HttpSession::instance().setTotalLimit(1500);
  // The full body would take 300 times 0.2 s, which is 60 s. The limit of 1500 ms ends it after a
  // handful of bytes and appears in the message as 1.5 s.
  const HttpSession::Reply reply = HttpSession::instance().get(
      faulty(QStringLiteral("trickle"), {{QStringLiteral("mode"), QStringLiteral("trickle")},
                                         {QStringLiteral("size"), 300},
                                         {QStringLiteral("interval"), 0.2}}),
      {});
  EXPECT_FALSE(reply.completed);
  EXPECT_EQ(reply.problem, QStringLiteral("no whole reply within 1.5 s"));
}

TEST_F(HttpLimits, RedirectsStayOnTheOriginAndNeverRepostABody) {
  // A session cookie and a Referer that must never reach another host.
  const QUrl base(DevService::httpBase());
  // Put into the session's own jar, as a login would do, so the requests below run with a cookie
  // worth protecting.
  HttpSession::instance().cookieJar()->insertCookie([&] {
    QNetworkCookie c("VSID", "secret-session");
    c.setDomain(base.host());
    c.setPath(QStringLiteral("/"));
    return c;
  }());
  const HttpSession::Headers headers = {{"Referer", base.toString().toUtf8()}};
  struct Case {
    const char* name;
    int status;
    bool post;
    bool otherHost;
    bool followed;
  };
  // Only the GET that stays on its origin is followed. A 307 asks for the same method and body
  // again, so following it would send the form twice; a POST is not followed after a 302 either.
  const Case cases[] = {
      {"get-302-other-host", 302, false, true, false}, {"post-307-other-host", 307, true, true, false},
      {"post-307-same-host", 307, true, false, false}, {"post-302-same-host", 302, true, false, false},
      {"get-302-same-host", 302, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker is new for each case, so a visit recorded for another case or an earlier run
    // cannot be counted.
    const QString marker = QString::fromLatin1(c.name) + QUuid::createUuid().toString(QUuid::Id128);
    const QString target =
        c.otherHost ? elsewhere(marker) : DevService::httpBase() + QStringLiteral("_dev/catch?m=") + marker;
    const QUrl from = faulty(QString::fromLatin1(c.name), {{QStringLiteral("mode"), QStringLiteral("redirect")},
                                                           {QStringLiteral("status"), c.status},
                                                           {QStringLiteral("location"), target}});
    const HttpSession::Reply reply = c.post ? HttpSession::instance().post(from, "FileName=a&password=digest", headers)
                                            : HttpSession::instance().get(from, headers);
    EXPECT_EQ(reply.completed, c.followed) << reply.problem.toStdString();
    // A count of 0 shows that the target was never contacted, which a failed reply alone would not
    // prove.
    EXPECT_EQ(caughtWith(marker), c.followed ? 1 : 0);
    if (c.followed) {
      EXPECT_EQ(reply.body, "OK");
    } else {
      // Only the start is compared, because the rest of the message depends on the case.
      EXPECT_TRUE(reply.problem.startsWith(QStringLiteral("redirect not followed: "))) << reply.problem.toStdString();
    }
  }
}

}  // namespace
