/*
 * Drives the client's session requests against the dev service and checks both ends: the queries
 * that arrived, and what the replies left in Variable, the log and the message boxes. A test
 * normally calls openSession(), scripts the next replies with setSwitches(), runs one SubM or
 * Variable call and then reads the results. Account data sits in static Variable members, so a
 * test that cares about earlier values sets them itself. Where useClosedPort() appears it comes
 * last in its test, since nothing here reopens the connection.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

#include "client/digest/Md5Encrypt.h"
#include "client/service/HttpSession.h"
#include "client/service/SessionRequests.h"
#include "client/service/SideRequests.h"
#include "client/service/SubM.h"
#include "client/session/HeadPicture.h"
#include "client/state/Variable.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/DevService.h"

namespace {

class SessionRequestsTest : public SessionTest {};

TEST_F(SessionRequestsTest, LoginRequestSendsTheDigestOrTheBoxUnchanged) {
  const QString digest = Md5Encrypt::shared().Md5(password, 16);
  // With pMode 0 the typed password is digested while the address is built. The query still ends
  // in pmode=1, because a digest is what travels in both modes.
  Variable::pMode = 0;
  EXPECT_EQ(SubM::LoginAddress(QStringLiteral("me"), password),
            DevService::httpBase() + QStringLiteral("veltro/client/server.asp?action=login&username=me&password=") +
                digest + QStringLiteral("&pmode=1"));
  Variable::pMode = 1;
  EXPECT_EQ(SubM::LoginAddress(QStringLiteral("me"), digest),
            DevService::httpBase() + QStringLiteral("veltro/client/server.asp?action=login&username=me&password=") +
                digest + QStringLiteral("&pmode=1"));
  // With pMode 1 the box goes out as it is: a typed password would be refused.
  EXPECT_NE(SubM::getMsgValue(SubM::LoginRequest(user, password), QStringLiteral("return")), QStringLiteral("OK"));
  // The same account with the digest is accepted, so the refusal above comes from the form of the
  // password and not from the account.
  EXPECT_EQ(SubM::getMsgValue(SubM::LoginRequest(user, digest), QStringLiteral("return")), QStringLiteral("OK"));
}

TEST_F(SessionRequestsTest, SessionQueriesAsTheServiceReadsThem) {
  openSession();
  SubM::KeepAlive();
  SubM::RefreshUserInfo();  // refreshdata, then KeepAlive and getUserInfo
  SubM::getVersionOK();
  SubM::Logout();
  // The mode is left out of this shared tail because its key is spelled in two ways in the list
  // below.
  const QString credentials =
      QStringLiteral("&username=") + user + QStringLiteral("&password=") + Md5Encrypt::shared().Md5(password, 16);
  const QStringList expected = {
      QStringLiteral("action=login&username=") + user + QStringLiteral("&password=") +
          Md5Encrypt::shared().Md5(password, 16) + QStringLiteral("&pmode=1"),
      QStringLiteral("action=KeepAlive") + credentials + QStringLiteral("&pMode=1"),
      QStringLiteral("action=refreshdata") + credentials + QStringLiteral("&pMode=1"),
      QStringLiteral("action=KeepAlive") + credentials + QStringLiteral("&pMode=1"),
      QStringLiteral("action=getUserInfo") + credentials + QStringLiteral("&pMode=1"),
      QStringLiteral("action=getversion") + credentials + QStringLiteral("&pmode=1"),  // the one lower-case mode
      QStringLiteral("action=Logout") + credentials + QStringLiteral("&pMode=1"),
  };
  // Whole lists are compared, so an additional, missing or reordered request fails too.
  // RefreshUserInfo alone accounts for three entries in a row.
  EXPECT_EQ(queriesOf(QStringLiteral("server.asp")), expected);
  // The mode sent is pMode's value at the time.
  Variable::pMode = 0;
  // SessionAddress only builds the text, so the changed mode can be checked without another
  // request.
  EXPECT_TRUE(SubM::SessionAddress(QStringLiteral("KeepAlive")).endsWith(credentials + QStringLiteral("&pMode=0")));
}

TEST_F(SessionRequestsTest, UserInfoFieldsAreReadInTheirOrder) {
  openSession();
  setSwitches({{QStringLiteral("userinfo_body"),
                QStringLiteral("VELTROUSERDATA E_Mail=a$64$b$46$cn QQ=12345 Sex=$0x5973$ Egg=2$46$5 Flower=3$46$5 "
                               "FileSize=1024 SpaceSize=0$46$5 Gold=$45$2$46$5 HeadPic=$47$upload$47$face$47$a1$46$jpg "
                               "L_Exp=7$46$51 Level=1$46$5 IP=10$46$0$46$0$46$1 Diamond=2$46$75 Doubleexp=30 "
                               "PetName=$0x5c0f$$26126$ Onlinetime=$45$0$46$5 uCount=99")}});
  ASSERT_TRUE(SubM::getUserInfo());
  // A reference to the shared record, so it shows what getUserInfo() has just stored.
  const Variable::UserInfo& u = Variable::CurUser;
  EXPECT_EQ(u.E_Mail, QStringLiteral("a@b.cn"));
  EXPECT_EQ(u.QQ, QStringLiteral("12345"));
  EXPECT_EQ(u.Sex, QStringLiteral("女"));
  EXPECT_EQ(u.Egg, 2);     // 2.5 rounds to the even 2
  EXPECT_EQ(u.Flower, 4);  // 3.5 to 4
  EXPECT_EQ(u.FileSize, QStringLiteral("1024"));
  // The reply gives megabytes: 0.5 * 1048576 = 524288, kept as text.
  EXPECT_EQ(u.SpaceSize, QStringLiteral("524288"));
  EXPECT_EQ(u.Gold, -2);  // -2.5 to -2
  EXPECT_EQ(u.HeadPic, QStringLiteral("/upload/face/a1.jpg"));
  // 7.51 lies above the half and goes up to 8. Only exact halves go to the even neighbour, as 1.5
  // does to 2 on the next line.
  EXPECT_EQ(u.L_Exp, 8);
  EXPECT_EQ(u.Level, 2);
  EXPECT_EQ(u.IP, QStringLiteral("10.0.0.1"));
  // Diamond keeps its fraction, unlike the whole-number fields. 2.75 is exact in binary, so a
  // plain equality check is enough.
  EXPECT_EQ(u.Diamond, 2.75);
  EXPECT_EQ(u.Doubleexp, 30);
  EXPECT_EQ(u.PetName, QStringLiteral("小明"));
  EXPECT_EQ(u.Onlinetime, 0);  // -0.5 to 0
  // uCount arrives in the same reply but is stored beside the user record, not in it.
  EXPECT_EQ(Variable::uCount, 99);
  EXPECT_EQ(u.LoginName, user);  // not a field of the reply
}

// The size is multiplied by 1048576 and written as plain decimal text. 0.3 gives 314572.8 with its
// fraction, and 2048000 gives 2147483648000, which is past 32 bits and must not turn into exponent
// notation. A negative size is passed through as well.
TEST_F(SessionRequestsTest, SpaceSizeIsMegabytesAsDecimalBytes) {
  openSession();
  const std::pair<const char*, const char*> cases[] = {
      {"1", "1048576"},       {"0$46$5", "524288"},         {"100", "104857600"},  {"0", "0"},
      {"0$46$3", "314572.8"}, {"2048000", "2147483648000"}, {"$45$1", "-1048576"},
  };
  for (const auto& [raw, bytes] : cases) {
    SCOPED_TRACE(raw);
    // The record survives from one round to the next, so a size that failed to convert would still
    // show the previous row's bytes. Neighbouring rows expect different values, which makes that
    // visible.
    setSwitches({{QStringLiteral("userinfo_body"), QStringLiteral("VELTROUSERDATA SpaceSize=") + QLatin1String(raw)}});
    ASSERT_TRUE(SubM::getUserInfo());
    EXPECT_EQ(Variable::CurUser.SpaceSize, QLatin1String(bytes));
  }
}

TEST_F(SessionRequestsTest, MissingOrBadNumbersKeepThePreviousValuesAndAreLogged) {
  openSession();
  Variable::UserInfo& u = Variable::CurUser;
  // Each number gets its own starting value, so a field that is overwritten or mixed up with
  // another shows in the checks below.
  u.Egg = 5;
  u.Flower = 6;
  u.Gold = 7;
  u.Level = 8;
  u.Diamond = 1.5;
  u.SpaceSize = QStringLiteral("42");
  u.PetName = QStringLiteral("old");
  Variable::uCount = 11;
  // Egg missing, Flower empty (absent), Gold not a number, Level beyond 16 bits, Diamond two
  // points, SpaceSize a word; Doubleexp repeated: the last one counts.
  setSwitches({{QStringLiteral("userinfo_body"),
                QStringLiteral("VELTROUSERDATA Flower= Gold=abc Level=70000 Diamond=1$46$2$46$3 SpaceSize=big "
                               "Doubleexp=1 Doubleexp=2 uCount=9999999999")}});
  // Bad fields do not fail the call; the reply's type decides the result.
  ASSERT_TRUE(SubM::getUserInfo());
  EXPECT_EQ(u.Egg, 5);
  EXPECT_EQ(u.Flower, 6);
  EXPECT_EQ(u.Gold, 7);
  // 70000 is above 32767, the largest signed 16-bit value, and is dropped rather than wrapped.
  EXPECT_EQ(u.Level, 8);
  EXPECT_EQ(u.Diamond, 1.5);
  // SpaceSize is stored as text but has to be computed from a number, so it follows the rule for
  // numbers and keeps its old value.
  EXPECT_EQ(u.SpaceSize, QStringLiteral("42"));
  EXPECT_EQ(u.Doubleexp, 2);
  // 9999999999 does not fit in 32 bits, so the earlier count stays.
  EXPECT_EQ(Variable::uCount, 11);
  EXPECT_EQ(u.PetName, QString());  // a text field that is absent is stored empty
  const QString log = logText();
  for (const char* field : {"Egg", "Flower", "Gold", "Level", "Diamond", "SpaceSize", "uCount"}) {
    // The blank after the name ends the match, so a longer field name with the same beginning
    // cannot satisfy it.
    EXPECT_TRUE(log.contains(QStringLiteral("{SubM.getUserInfo()} 字段 ") + QLatin1String(field) + QLatin1Char(' ')))
        << field;
  }
  // Repeating a field is no error: the last value is taken and nothing is logged.
  EXPECT_FALSE(log.contains(QStringLiteral("字段 Doubleexp")));
}

TEST_F(SessionRequestsTest, UserInfoOfTheWrongTypeKeepsTheRecord) {
  openSession();
  Variable::CurUser.Gold = 77;
  // The first body carries Gold=1 under another type, so storing fields before checking the type
  // would change the record. The last one is a keyword without the space after it, which counts as
  // no type.
  for (const char* body : {"VELTROWEBMESSAGE Gold=1", "", "VELTROUSERDATA"}) {
    setSwitches({{QStringLiteral("userinfo_body"), QLatin1String(body)}});
    EXPECT_FALSE(SubM::getUserInfo()) << body;
    EXPECT_EQ(Variable::CurUser.Gold, 77);
  }
  EXPECT_TRUE(logText().contains(QStringLiteral("{SubM.getUserInfo()} 读取用户信息失败.")));
}

TEST_F(SessionRequestsTest, AHugeReplyIsReadToTheLastField) {
  openSession();
  QString body = QStringLiteral("VELTROUSERDATA");
  // Each round adds another Gold and a run of dollar signs that form no escape. The last Gold is
  // 99999, and Level follows at the very end, so a reader that gives up early misses both.
  for (int i = 0; i < 100000; ++i) body += QStringLiteral(" Gold=%1 junk$$$").arg(i);
  body += QStringLiteral(" Level=$45$1");
  setSwitches({{QStringLiteral("userinfo_body"), body}});
  ASSERT_TRUE(SubM::getUserInfo());
  EXPECT_EQ(Variable::CurUser.Gold, 99999);
  EXPECT_EQ(Variable::CurUser.Level, -1);
}

TEST_F(SessionRequestsTest, RefreshUserInfoOutcomes) {
  openSession();
  EXPECT_EQ(SubM::RefreshUserInfo(), SubM::RefreshOutcome::Refreshed);
  EXPECT_EQ(Variable::CurUser.Level, 7);
  // openSession() sends no KeepAlive of its own, so the one counted here belongs to the refresh.
  EXPECT_EQ(countOf(QStringLiteral("server.asp"), QStringLiteral("KeepAlive")), 1);

  setSwitches({{QStringLiteral("refuse_refresh"), QStringLiteral("请稍后再试。")}});
  EXPECT_EQ(SubM::RefreshUserInfo(), SubM::RefreshOutcome::Refused);
  // A reply of the right type without "return" shows an empty box.
  setSwitches({{QStringLiteral("refresh_body"), QStringLiteral("VELTROWEBMESSAGE ")}});
  EXPECT_EQ(SubM::RefreshUserInfo(), SubM::RefreshOutcome::Refused);
  ASSERT_EQ(ui->boxes.size(), 2);
  EXPECT_EQ(ui->boxes[0].text, QStringLiteral("请稍后再试。"));
  EXPECT_EQ(ui->boxes[1].text, QString());
  EXPECT_EQ(ui->boxes[1].icon, MsgIcon::Critical);

  useClosedPort();
  EXPECT_EQ(SubM::RefreshUserInfo(), SubM::RefreshOutcome::NetworkError);
  // A lost connection is only logged; the two boxes are the ones from the refusals above.
  EXPECT_EQ(ui->boxes.size(), 2);
  EXPECT_TRUE(logText().contains(QStringLiteral("{SubM.RefreshUserInfo()} 网络错误。")));
}

TEST_F(SessionRequestsTest, VersionCheck) {
  openSession();
  struct Case {
    const char* reported;
    bool current;
  };
  // The version is compared as a whole: 2.0.1070 begins with 2.0.107 and is still not current.
  const Case cases[] = {{"2.0.107", true}, {"1.0.07", false}, {"2.0.1070", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    setSwitches({{QStringLiteral("version"), QLatin1String(c.reported)}});
    const SubM::VersionCheck check = SubM::getVersionOK();
    EXPECT_EQ(check.current, c.current);
    // The reported version is handed back even when it is not the current one.
    EXPECT_EQ(check.version, QLatin1String(c.reported));
  }
  useClosedPort();
  const SubM::VersionCheck failed = SubM::getVersionOK();
  // A failed request looks the same to the caller as a reply with an empty version.
  EXPECT_FALSE(failed.current);
  EXPECT_EQ(failed.version, QString());
}

TEST_F(SessionRequestsTest, SessionPagesNeedTheLoginCookie) {
  // No session cookie: drop any that an earlier test of this process left.
  QNetworkCookieJar* jar = HttpSession::instance().cookieJar();
  // cookiesForUrl() returns a list of its own, so deleting from the jar does not disturb the loop.
  for (const QNetworkCookie& c : jar->cookiesForUrl(QUrl(DevService::httpBase()))) jar->deleteCookie(c);
  // Name and digest are filled in correctly by hand, which leaves the missing cookie as the only
  // reason for the pages to refuse.
  Variable::CurUser.LoginName = user;
  Variable::CurUser.PassMD5 = Md5Encrypt::shared().Md5(password, 16);
  Variable::pMode = 1;
  EXPECT_FALSE(SubM::getUserInfo());
  SubM::getBlockKeys();
  EXPECT_TRUE(Variable::BlockKeys.isEmpty());
  EXPECT_EQ(SubM::getHttpText(Variable::ClientBase() + QStringLiteral("UpLoadSet.asp")), QString());

  openSession();
  EXPECT_TRUE(SubM::getUserInfo());
  // Logout ends the session at the service.
  SubM::KeepAlive();
  SubM::Logout();
  EXPECT_FALSE(SubM::getUserInfo());
}

TEST_F(SessionRequestsTest, HeadPictureDownloads) {
  openSession();
  Variable::CurUser.HeadPic = QStringLiteral("/upload/face/") + user + QStringLiteral(".gif");
  const QString path = Variable::DownloadHeadPic();
  EXPECT_EQ(path, folder->file(user + QStringLiteral(".gif")));
  // The signature at the start shows that picture data was saved and not the text of an error
  // page.
  EXPECT_TRUE(folder->read(user + QStringLiteral(".gif")).startsWith("GIF89a"));

  // A missing picture still gives the path, and an earlier file stays.
  folder->write(QStringLiteral("a1.jpg"), "earlier");
  Variable::CurUser.HeadPic = QStringLiteral("/upload/face/a1.jpg");
  EXPECT_EQ(Variable::DownloadHeadPic(), folder->file(QStringLiteral("a1.jpg")));
  EXPECT_EQ(folder->read(QStringLiteral("a1.jpg")), QByteArray("earlier"));

  // Names that are not pictures, or paths that are not site paths, are never fetched.
  folder->write(QStringLiteral("veltroset.ini"), "[Default]\r\n");
  // A path must begin with a slash and end in a picture name: "a1.jpg" lacks the slash, and
  // "/x/.jpg" has an extension but nothing before it. Put directly behind a host, a text that
  // begins with "@" would turn that host into the user part of the address.
  for (const char* bad : {"/upload/veltroset.ini", "/upload/..", "a1.jpg", "@evil.example/a.jpg", "/x/.jpg", ""}) {
    Variable::CurUser.HeadPic = QLatin1String(bad);
    EXPECT_EQ(Variable::DownloadHeadPic(), QString()) << bad;
  }
  // Pictures are saved under their own names in the folder that also holds this settings file, so
  // fetching the first path would have replaced it.
  EXPECT_EQ(folder->read(QStringLiteral("veltroset.ini")), QByteArray("[Default]\r\n"));
}

}  // namespace
