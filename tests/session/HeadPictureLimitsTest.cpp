#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "client/session/HeadPicture.h"
#include "client/state/Variable.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/DevService.h"

namespace {

using HeadPictureLimitsTest = SessionTest;

// Adds the path to a copy of the fault, so callers pass just the behaviour they want at that
// address.
void setFault(const QString& path, QJsonObject fault) {
  fault[QStringLiteral("path")] = path;
  DevService::control(QStringLiteral("fault"), QJsonDocument(fault).toJson());
}

TEST_F(HeadPictureLimitsTest, AHugeOrForeignPictureIsNeverWritten) {
  struct Case {
    const char* name;
    QJsonObject target;  // what the redirected address answers
    bool sameHost;
  };
  const Case cases[] = {
      {"huge", {{QStringLiteral("mode"), QStringLiteral("big")}, {QStringLiteral("size"), 1.5e9}}, true},
      {"endless", {{QStringLiteral("mode"), QStringLiteral("endless")}}, true},
      {"foreign", {{QStringLiteral("mode"), QStringLiteral("big")}, {QStringLiteral("size"), 1000}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = user + QLatin1Char('-') + QLatin1String(c.name) + QStringLiteral(".jpg");
    const QString picture = QStringLiteral("/upload/face/") + name;
    const QString body = QStringLiteral("/upload/body/") + name;
    setFault(body, c.target);
    const QString host = c.sameHost ? QStringLiteral("127.0.0.1") : QStringLiteral("localhost");
    setFault(picture, {{QStringLiteral("mode"), QStringLiteral("redirect")},
                       {QStringLiteral("location"),
                        QStringLiteral("http://%1:%2").arg(host).arg(DevService::httpPort()) + body}});
    folder->write(name, "earlier");
    Variable::CurUser.HeadPic = picture;
    EXPECT_EQ(Variable::DownloadHeadPic(), folder->file(name));
    // The earlier picture stays as it was; nothing of the body reached the program folder.
    EXPECT_EQ(folder->read(name), QByteArray("earlier"));
    EXPECT_LT(QFileInfo(folder->file(name)).size(), 1000);
  }
  // The foreign case comes after two replies cut short: their connections held the next request
  // back until its time limits, when nothing was logged.
  EXPECT_TRUE(logText().contains(QStringLiteral("头像下载失败：reply larger than"))) << logText().toStdString();
  EXPECT_TRUE(logText().contains(QStringLiteral("头像下载失败：redirect not followed: http://localhost:")))
      << logText().toStdString();
}

}  // namespace
