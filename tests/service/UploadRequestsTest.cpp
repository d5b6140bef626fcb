/*
 * Checks the requests around an upload: asking whether a file tag is known, fetching the FTP
 * account, and registering the file. Tests script the dev service by tag through control(), make
 * the SubM call, and for registrations read back what the service recorded. Registrations use a
 * file the service already holds, so the FTP transfer itself is not exercised. Every test starts
 * from an open session, whose name and digest go into the form and the address.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "client/digest/Md5Encrypt.h"
#include "client/service/HttpSession.h"
#include "client/service/SessionRequests.h"
#include "client/service/SubM.h"
#include "client/service/UploadRequests.h"
#include "client/state/Variable.h"
#include "tests/support/DevService.h"
#include "tests/support/SessionFixture.h"

namespace {

class UploadRequestsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // openSession() must not run on a fixture whose own setup has failed.
    if (HasFatalFailure()) return;
    openSession();
  }

  // A new tag for each case keeps the scripted answers apart, since the service looks them up by
  // tag. Id128 gives 32 hex digits without braces or dashes.
  static QString newTag() { return QUuid::createUuid().toString(QUuid::Id128); }

  static void control(const QJsonObject& wanted) {
    DevService::control(QStringLiteral("upload"), QJsonDocument(wanted).toJson(QJsonDocument::Compact));
  }

  // What the dev service kept of the account's registration requests.
  QJsonArray registrations() const {
    // The query names the account, so the list holds only this user's registrations.
    const QUrl address(DevService::httpBase() + QStringLiteral("_dev/upload?user=") + user);
    return QJsonDocument::fromJson(HttpSession::instance().get(address, {}).body)
        .object()[QStringLiteral("requests")]
        .toArray();
  }

  // A registration form of a file the service holds under fid (so no FTP upload is needed).
  QString heldFileForm(const QString& tag, qint32 fid) const {
    // The form is already encoded: %E6%AD%8C is one Chinese character in UTF-8. The tag and number
    // passed in must match what control() announced for the registration to be accepted.
    return QStringLiteral("FileName=song&pTypeID=1&mTypeID=101&Content=%E6%AD%8C&FileSize=10&FileETag=") + tag +
           QStringLiteral("&FileLockType=0&FileLockValue=") + Md5Encrypt::shared().Md5(QString(), 16) +
           QStringLiteral("&FileExt=mp3&FID=") + QString::number(fid) + QStringLiteral("&USerName=") + user +
           QStringLiteral("&password=") + Variable::CurUser.PassMD5;
  }
};

QString headerOf(const QJsonObject& headers, const QString& name) {
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    // Header names do not depend on case, so the lookup must not either. An absent header gives an
    // empty string.
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value().toString();
  }
  return {};
}

TEST_F(UploadRequestsTest, TheTagAnswerIsTheTextAfterItsHead) {
  // The tag is escaped when it goes into the address. Left as it is, "ab&c=d" would end the tag at
  // "ab" and add a parameter c.
  EXPECT_EQ(SubM::AcceptFileETagAddress(QStringLiteral("ab&c=d")),
            Variable::ClientBase() + QStringLiteral("AcceptFileETag.asp?FileETag=ab%26c%3Dd"));
  struct Case {
    const char* reply;  // null: the service's own answer for a tag it holds under 31
    const char* answer;
  };
  // Only the heads Success and Fail are recognised, and the text after either is returned without
  // saying which it was. "Ok:5" and a bare "5" give an empty answer.
  const Case cases[] = {
      {nullptr, "31"}, {"Success:0", "0"}, {"Fail:该文件已被禁止上传", "该文件已被禁止上传"}, {"Ok:5", ""}, {"5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply ? c.reply : "(held)");
    const QString tag = newTag();
    if (c.reply) control({{QStringLiteral("tag"), tag}, {QStringLiteral("reply"), QString::fromUtf8(c.reply)}});
    else control({{QStringLiteral("tag"), tag}, {QStringLiteral("fid"), 31}});
    EXPECT_EQ(SubM::AcceptFileETag(tag), QString::fromUtf8(c.answer));
  }
  useClosedPort();
  EXPECT_EQ(SubM::AcceptFileETag(newTag()), QString());
}

TEST_F(UploadRequestsTest, UpLoadSetGivesTheSessionsFtpAccountOrNothing) {
  EXPECT_EQ(SubM::UpLoadSetAddress(), Variable::ClientBase() + QStringLiteral("UpLoadSet.asp"));
  const auto settings = SubM::UpLoadSet();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->host, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(settings->port, DevService::ftpPort());
  EXPECT_EQ(settings->user, user);
  EXPECT_FALSE(settings->password.isEmpty());
  // Each of these broken replies gives no settings at all, never a partly filled account.
  for (const char* mode : {"fail", "empty", "short", "badport"}) {
    SCOPED_TRACE(mode);
    setSwitches({{QStringLiteral("upload_settings"), QString::fromLatin1(mode)}});
    EXPECT_FALSE(SubM::UpLoadSet());
  }
}

TEST_F(UploadRequestsTest, NewFileRegistersOrSaysWhyNot) {
  const QString tag = newTag();
  control({{QStringLiteral("tag"), tag}, {QStringLiteral("fid"), 4321}});
  const QString form = heldFileForm(tag, 4321);
  const SubM::FileRegistration done = SubM::NewFile(form);
  EXPECT_TRUE(done.registered);
  EXPECT_EQ(done.refusal, QString());

  // What travelled: the address with the session's credentials, the form as it is, its headers.
  const QJsonArray sent = registrations();
  // A fatal check, because the first entry is read right after it.
  ASSERT_EQ(sent.size(), 1);
  const QJsonObject request = sent.at(0).toObject();
  EXPECT_EQ(request[QStringLiteral("query")].toString(),
            QStringLiteral("pMode=1&username=") + user + QStringLiteral("&password=") + Variable::CurUser.PassMD5);
  EXPECT_EQ(SubM::NewFileAddress(),
            Variable::ClientBase() + QStringLiteral("NewFile.asp?") + request[QStringLiteral("query")].toString());
  // The form is sent exactly as passed in. Encoding it again would turn %E6 into %25E6.
  EXPECT_EQ(request[QStringLiteral("body")].toString(), form);
  const QJsonObject headers = request[QStringLiteral("headers")].toObject();
  EXPECT_EQ(headerOf(headers, QStringLiteral("CATCH-CONTROL")), QStringLiteral("NO-CACHE"));
  EXPECT_EQ(headerOf(headers, QStringLiteral("CONTENT-TYPE")), QStringLiteral("application/x-www-form-urlencoded"));
  // size() counts UTF-16 units, which equals the number of bytes sent only while the form is plain
  // ASCII.
  EXPECT_EQ(headerOf(headers, QStringLiteral("CONTENT-LENGTH")), QString::number(form.size()));

  // The tag is held under 4321, so a form that names 4322 is turned down. The refusal keeps its
  // "Fail:" head, unlike the answer of AcceptFileETag().
  const SubM::FileRegistration refused = SubM::NewFile(heldFileForm(tag, 4322));
  EXPECT_FALSE(refused.registered);
  EXPECT_EQ(refused.refusal, QStringLiteral("Fail:文件编号不符。"));

  // A site of this test's own, so the fault meets no other test's registration.
  const QString site = QStringLiteral("/_dev/site-") + user + QLatin1Char('/');
  const QJsonObject fault = {{QStringLiteral("path"), site + QStringLiteral("veltro/client/NewFile.asp")},
                             {QStringLiteral("mode"), QStringLiteral("fail")},
                             {QStringLiteral("status"), 503}};
  DevService::control(QStringLiteral("fault"), QJsonDocument(fault).toJson());
  // httpBase() already ends with a slash, so mid(1) drops the one that site begins with. The root
  // has to change before the next NewFile() call, which builds its address from it.
  qputenv("VELTRO_SITE_ROOT", (DevService::httpBase() + site.mid(1)).toUtf8());
  const SubM::FileRegistration busy = SubM::NewFile(form);
  EXPECT_FALSE(busy.registered);
  // With an error status the refusal is made from the status number and not from the body.
  EXPECT_EQ(busy.refusal, QStringLiteral("HTTP 503"));

  useClosedPort();
  const SubM::FileRegistration unreachable = SubM::NewFile(form);
  EXPECT_FALSE(unreachable.registered);
  // The wording for a lost connection is left open; it only has to say something.
  EXPECT_FALSE(unreachable.refusal.isEmpty());
}

}  // namespace
