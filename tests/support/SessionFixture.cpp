/*
 * Prepares the process-wide state that a session test depends on and gives the test its own
 * account on the dev service. SetUp() resets the globals and environment, then makes the account;
 * openSession() logs in with it. requests() and queriesOf() read back what the service recorded
 * for that user, so a test can check what was really sent.
 */
#include "tests/support/SessionFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QUrl>
#include <QUuid>

#include "client/digest/Md5Encrypt.h"
#include "client/service/HttpSession.h"
#include "client/service/SessionRequests.h"
#include "client/service/SubM.h"
#include "client/tasks/FtpAccount.h"
#include "client/state/Variable.h"
#include "platform/Cp936.h"
#include "tests/support/DevService.h"

void SessionTest::SetUp() {
  // On failure this returns from SetUp() with folder and ui still null; TearDown() runs all the
  // same and copes with that.
  REQUIRE_DEVSERVICE();
  folder = std::make_unique<TestFolder>();
  ui = std::make_unique<ScriptedFrontend>();
  qputenv("VELTRO_SITE_ROOT", DevService::httpBase().toUtf8());
  qputenv("XDG_CONFIG_HOME", folder->file(QStringLiteral("config")).toUtf8());
  Variable::setServiceAddresses({}, {});
  Variable::ResetUserInfo(Variable::CurUser);
  Variable::pMode = 0;
  Variable::uCount = 0;
  Variable::BlockKeys.clear();
  uploadAccount() = FtpAccount{};
  makeAccount();
}

void SessionTest::TearDown() {
  // The front end is uninstalled before the folder is deleted.
  ui.reset();
  folder.reset();
}

QString SessionTest::makeAccount(const QJsonObject& extra, const QString& name) {
  // "t" plus 12 hex digits keeps accounts of different tests apart on the shared service. Calling
  // this again replaces user and password, so later helpers act on the newest account.
  user = name.isEmpty() ? QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(12) : name;
  password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
  QJsonObject wanted = extra;
  wanted[QStringLiteral("user")] = user;
  wanted[QStringLiteral("password")] = password;
  if (!wanted.contains(QStringLiteral("HeadPic"))) {
    wanted[QStringLiteral("HeadPic")] = QStringLiteral("/upload/face/") + user + QStringLiteral(".gif");
  }
  const QByteArray reply = DevService::control(QStringLiteral("account"), QJsonDocument(wanted).toJson());
  // The match is on the exact text, including the space after the colon.
  EXPECT_TRUE(reply.contains("\"ok\": true")) << reply.toStdString();
  return user;
}

void SessionTest::setSwitches(const QJsonObject& switches) {
  const QJsonObject wanted{
      {QStringLiteral("user"), user}, {QStringLiteral("merge"), true}, {QStringLiteral("switches"), switches}};
  DevService::control(QStringLiteral("account"), QJsonDocument(wanted).toJson());
}

QJsonArray SessionTest::requests() const {
  // The dev service reads query values in code page 936, as the client writes them.
  const QUrl address(DevService::httpBase() + QStringLiteral("_dev/requests?user=") + SubM::UrlEncode(user));
  const auto reply = HttpSession::instance().get(address, {});
  // A failed request or a body that is no JSON array yields an empty array, so it looks the same
  // as no requests.
  return QJsonDocument::fromJson(reply.body).array();
}

QStringList SessionTest::queriesOf(const QString& page, const QString& action) const {
  QStringList out;
  for (const auto& value : requests()) {
    const QJsonObject r = value.toObject();
    // The added slash makes the whole last path segment count: "server.asp" does not match
    // "/myserver.asp".
    if (!r[QStringLiteral("path")].toString().endsWith(QLatin1Char('/') + page, Qt::CaseInsensitive)) continue;
    const QString query = r[QStringLiteral("query")].toString();
    // The trailing '&' stops "log" from matching "action=login&...". It also means that a query
    // holding nothing but the action is not found.
    if (!action.isEmpty() && !query.startsWith(QStringLiteral("action=") + action + QLatin1Char('&'))) continue;
    out << query;
  }
  return out;
}

QString SessionTest::logText() const { return folder->logText(); }

void SessionTest::useClosedPort() {
  // Port 0 lets the system choose a free port; closing the probe then leaves it without a
  // listener.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  qputenv("VELTRO_SITE_ROOT", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
}

void SessionTest::openSession() {
  Variable::pMode = 0;
  const QString reply = SubM::LoginRequest(user, password);
  // A refused login returns here, before the globals claim a session. Callers must check for the
  // fatal failure themselves, as it ends only this function.
  ASSERT_EQ(SubM::getMsgValue(reply, QStringLiteral("return")), QStringLiteral("OK")) << reply.toStdString();
  Variable::CurUser.LoginName = user;
  Variable::CurUser.PassMD5 = Md5Encrypt::shared().Md5(password, 16);
  Variable::pMode = 1;
}
