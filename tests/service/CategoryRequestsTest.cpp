/*
 * Checks the category requests in both directions: the lists, refusals and failures they give
 * back, and the exact queries the service received. The fixture opens a session before each of its
 * tests, since the requests carry the user name and a password digest. The last test builds a
 * CategoryList by hand and needs no service.
 */
#include <gtest/gtest.h>

#include "client/digest/Md5Encrypt.h"
#include "client/service/CategoryRequests.h"
#include "client/service/SessionRequests.h"
#include "client/service/SubM.h"
#include "client/state/Variable.h"
#include "tests/support/SessionFixture.h"

namespace {

using Outcome = SubM::CategoryList::Outcome;

class CategoryRequestsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this check a session
    // would be opened on a broken setup.
    if (HasFatalFailure()) return;
    openSession();
  }
};

TEST_F(CategoryRequestsTest, PrimaryAndSecondaryLists) {
  const SubM::CategoryList primary = SubM::getptype(QStringLiteral("mp3"));
  ASSERT_EQ(primary.outcome, Outcome::Listed);
  EXPECT_EQ(primary.ids, (QStringList{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(primary.names, (QStringList{QStringLiteral("音乐"), QStringLiteral("电影"), QStringLiteral("软件"),
                                        QStringLiteral("图片"), QStringLiteral("其他")}));
  // The argument is a position counted from 0, not an identifier: position 2 holds "3".
  EXPECT_EQ(primary.idAt(2), std::optional<qint16>(3));

  const SubM::CategoryList secondary = SubM::getmtype(1);
  ASSERT_EQ(secondary.outcome, Outcome::Listed);
  EXPECT_EQ(secondary.ids, (QStringList{"101", "102", "103"}));
  EXPECT_EQ(secondary.names.first(), QStringLiteral("流行"));

  const QString digest = Md5Encrypt::shared().Md5(password, 16);
  // Comparing with a list of one also proves that the request went out just once.
  EXPECT_EQ(queriesOf(QStringLiteral("server.asp"), QStringLiteral("getptype")),
            QStringList{QStringLiteral("action=getptype&FileExt=mp3&username=") + user + QStringLiteral("&password=") +
                        digest + QStringLiteral("&pMode=1")});
  EXPECT_EQ(queriesOf(QStringLiteral("server.asp"), QStringLiteral("getmtype")),
            QStringList{QStringLiteral("action=getmtype&pid=1&username=") + user + QStringLiteral("&password=") +
                        digest + QStringLiteral("&pMode=1")});
}

// A refusal is an answer from the service and brings its message along; NoReply means that no
// answer came.
TEST_F(CategoryRequestsTest, RefusalsAndFailures) {
  const SubM::CategoryList refusedType = SubM::getptype(QStringLiteral("vbs"));
  EXPECT_EQ(refusedType.outcome, Outcome::Refused);
  EXPECT_EQ(refusedType.refusal, QStringLiteral("不允许上传该类型的文件。"));
  const SubM::CategoryList unknown = SubM::getmtype(99);
  EXPECT_EQ(unknown.outcome, Outcome::Refused);
  EXPECT_EQ(unknown.refusal, QStringLiteral("没有这个分类。"));
  // Comes last, because the requests above need the running service.
  useClosedPort();
  EXPECT_EQ(SubM::getptype(QStringLiteral("mp3")).outcome, Outcome::NoReply);
}

TEST_F(CategoryRequestsTest, TheExtensionCannotAddQueryParameters) {
  // Unencoded, "&pid=" and "&username=" would become parameters of their own and "vbs" the
  // extension the service sees.
  const SubM::CategoryList list = SubM::getptype(QStringLiteral("vbs&username=x#y"));
  // Plain "vbs" is refused in the test above. This one is listed, so the service took the whole
  // text as the extension.
  EXPECT_EQ(list.outcome, Outcome::Listed);
  const QStringList queries = queriesOf(QStringLiteral("server.asp"), QStringLiteral("getptype"));
  ASSERT_EQ(queries.size(), 1);
  // The three marks become %26, %3D and %23. A raw # would have begun a fragment and cut off the
  // rest of the query.
  EXPECT_TRUE(queries[0].startsWith(QStringLiteral("action=getptype&FileExt=vbs%26username%3Dx%23y&username=") + user))
      << queries[0].toStdString();
}

TEST(CategoryList, PairsIdentifiersWithNamesByPosition) {
  SubM::CategoryList list;
  // Four identifiers meet three names, which leaves position 3 without a partner. The empty name
  // at position 1 still counts as a name.
  list.ids = {"1", "2", "x", "4"};
  list.names = {"a", "", "c"};
  EXPECT_EQ(list.idAt(0), std::optional<qint16>(1));
  EXPECT_EQ(list.idAt(1), std::optional<qint16>(2));
  EXPECT_EQ(list.idAt(2), std::nullopt);  // not a number
  EXPECT_EQ(list.idAt(3), std::nullopt);  // no name at that position
  EXPECT_EQ(list.idAt(-1), std::nullopt);
  list.ids = {"70000"};
  list.names = {"big"};
  // 70000 is above 32767, the largest qint16. It must give nothing and not wrap round to 4464.
  EXPECT_EQ(list.idAt(0), std::nullopt);
}

}  // namespace
