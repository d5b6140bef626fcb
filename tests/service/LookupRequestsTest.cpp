/*
 * Tests two lookups that hand back the bytes of a reply instead of decoded text: a file search and
 * a head picture. Each test first checks the address that is built, then a good reply, then
 * failures, where received is false. Faults and accounts are set up on the dev service beforehand.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "client/service/LookupRequests.h"
#include "client/state/Variable.h"
#include "platform/Cp936.h"
#include "tests/support/DevService.h"
#include "tests/support/SessionFixture.h"

namespace {

using LookupRequestsTest = SessionTest;

void setFault(const QString& path, QJsonObject fault) {
  fault[QStringLiteral("path")] = path;
  DevService::control(QStringLiteral("fault"), QJsonDocument(fault).toJson());
}

TEST_F(LookupRequestsTest, FileLookUpGivesTheDocumentAsItCame) {
  // The space becomes %20 and the & becomes %26, so a file name cannot start a parameter of its
  // own.
  EXPECT_EQ(SubM::FileLookUpAddress(QStringLiteral("a b&c"), QStringLiteral("soft")),
            Variable::ClientBase() + QStringLiteral("FileLookUp.asp?name=a%20b%26c&FType=soft"));
  // The reply is code page 936 under a GB2312 label: its bytes arrive undecoded, for the reader.
  const SubM::RawReply found = SubM::FileLookUp(QStringLiteral("七里香"), QStringLiteral("music"));
  ASSERT_TRUE(found.received);
  EXPECT_TRUE(found.body.startsWith("<?xml")) << found.body.left(60).toStdString();
  // Looks for the name in its code page 936 bytes, which would be absent had the body been turned
  // into UTF-8.
  EXPECT_TRUE(found.body.contains(Cp936::encode(QStringLiteral("七里香"))));
  EXPECT_FALSE(SubM::FileLookUp(QStringLiteral("失败"), QStringLiteral("music")).received);  // status 500
  // Nothing in this test can reach the service after this, so it stands last.
  useClosedPort();
  EXPECT_FALSE(SubM::FileLookUp(QStringLiteral("七里香"), QStringLiteral("music")).received);
}

TEST_F(LookupRequestsTest, HeadPicGivesThePictureOrWhyNot) {
  const QString picture = QStringLiteral("/upload/face/") + user + QStringLiteral("-raw.gif");
  makeAccount({{QStringLiteral("HeadPic"), picture}});
  QString site = Variable::SiteRoot();
  // The root ends in a slash and the picture path begins with one.
  site.chop(1);
  EXPECT_EQ(SubM::HeadPicAddress(picture), site + picture);

  const SubM::RawReply shown = SubM::HeadPic(picture);
  ASSERT_TRUE(shown.received);
  EXPECT_TRUE(shown.body.startsWith("GIF8"));

  const SubM::RawReply missing = SubM::HeadPic(QStringLiteral("/upload/face/none-") + user + QStringLiteral(".gif"));
  EXPECT_FALSE(missing.received);
  EXPECT_TRUE(missing.body.isEmpty());

  // The picture just shown now has a body of 1.5e9 bytes at the same address, so the size alone
  // makes the difference.
  setFault(picture, {{QStringLiteral("mode"), QStringLiteral("big")}, {QStringLiteral("size"), 1.5e9}});
  const SubM::RawReply huge = SubM::HeadPic(picture);
  EXPECT_FALSE(huge.received);
  EXPECT_TRUE(huge.problem.startsWith(QStringLiteral("reply larger than"))) << huge.problem.toStdString();
}

}  // namespace
