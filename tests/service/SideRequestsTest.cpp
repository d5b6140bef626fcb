/*
 * Checks the two notice counters and the use of items against scripted replies. setSwitches() sets
 * the reply, the request runs, and the effect is read from its return value, from the boxes,
 * notices and opened addresses that ui records, or from the item page. Item answers are covered at
 * two levels: usegood for what the user gets to see, and GoodUseBox for the typed answer. SetUp()
 * logs in first, so every test here starts with a session.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "client/digest/Md5Encrypt.h"
#include "client/service/SessionRequests.h"
#include "client/service/SideRequests.h"
#include "client/service/SubM.h"
#include "client/state/Variable.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/DevService.h"

namespace {

// The item page as a map of element ids to their content.
class FakePage : public GoodsPage {
 public:
  // A missing element and an empty one are different answers: nullopt for an unknown id, an empty
  // string for a known one without content.
  std::optional<QString> elementContent(const QString& id) override {
    if (!elements.contains(id)) return std::nullopt;
    return elements.value(id);
  }
  // Writing to an unknown id creates it, so a write that should not have happened leaves a trace
  // in elements.
  void setElementContent(const QString& id, const QString& content) override { elements[id] = content; }
  QMap<QString, QString> elements;
};

class SideRequestsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // A failed ASSERT in the base SetUp() only returns from that function, so the failure has to
    // be asked for before going on.
    if (HasFatalFailure()) return;
    // The typed password is accepted only while pMode is 0; with 1 it would be sent without being
    // digested.
    const QString reply = SubM::LoginRequest(user, password);
    ASSERT_EQ(SubM::getMsgValue(reply, QStringLiteral("return")), QStringLiteral("OK"));
  }
};

TEST_F(SideRequestsTest, CountersGiveANoticeOnlyForANumberOtherThanZero) {
  struct Case {
    const char* body;
    const char* bh;
    const char* msg;
  };
  // The leading number decides whether there is a notice, but the text shown is the reply as it
  // came: " 2 " keeps its blanks and "12x" its letter. "0.0" equals zero, and "abc" has no number,
  // so both give nothing.
  const Case cases[] = {
      {"0", "", ""},
      {"3", "您有3个文件审核未通过。", "您有3未读消息。"},
      {"", "", ""},
      {"abc", "", ""},
      {" 2 ", "您有 2 个文件审核未通过。", "您有 2 未读消息。"},
      {"0.0", "", ""},
      {"12x", "您有12x个文件审核未通过。", "您有12x未读消息。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    setSwitches(
        {{QStringLiteral("bh"), QString::fromUtf8(c.body)}, {QStringLiteral("msg"), QString::fromUtf8(c.body)}});
    EXPECT_EQ(SubM::CheckBhCount(), QString::fromUtf8(c.bh));
    EXPECT_EQ(SubM::CheckMsgCount(), QString::fromUtf8(c.msg));
  }
  // Without a connection the counters stay silent, just as they do for zero.
  useClosedPort();
  EXPECT_EQ(SubM::CheckBhCount(), QString());
  EXPECT_EQ(SubM::CheckMsgCount(), QString());
}

TEST_F(SideRequestsTest, UsingAnItem) {
  struct Case {
    qint32 mid;
    QJsonValue answer;  // null: the service's default for this item
    QString box;        // "" when no box is expected
    MsgIcon icon;
    QString notice;
    QString opened;
    QString amount;  // the page's count afterwards
  };
  const QString site = DevService::httpBase();
  const QString okBox = QStringLiteral("请求成功，可能需要等到下次更新信息时才能看到效果。\r\n");
  const QString oops = QStringLiteral("    哎呀，哪里又出错了，真烦。    ");
  // A reply splits at the first colon into result and rest, and the rest at its first "->" into
  // kind and text, so item 10 keeps "a:b->c" whole. Only a plain OK lowers the page's count, from
  // 5 to 4. A status of 404 or 402 outweighs a body that reports success, a reply without a colon
  // is a refusal with no reason, and a redirect to a file address opens nothing.
  const Case cases[] = {
      {1, QJsonValue(), okBox, MsgIcon::Information, {}, {}, QStringLiteral("4")},
      {2, QJsonValue(), {}, MsgIcon::None, QStringLiteral("道具已使用，经验加倍一小时。"), {}, QStringLiteral("5")},
      {3, QJsonValue(), {}, MsgIcon::None, {}, site + QStringLiteral("pay/buy.asp?mid=3"), QStringLiteral("5")},
      {4, QJsonValue(), QStringLiteral("请求失败：您的金币不足。"), MsgIcon::Critical, {}, {}, QStringLiteral("5")},
      {5, QJsonValue(), oops, MsgIcon::Critical, {}, {}, QStringLiteral("5")},
      {6, QJsonValue(), oops, MsgIcon::Critical, {}, {}, QStringLiteral("5")},  // "Success:OK" without "->"
      {7,
       QJsonObject{{QStringLiteral("status"), 404}, {QStringLiteral("body"), QStringLiteral("Success:OK->")}},
       QStringLiteral("请求失败：Not Found"),
       MsgIcon::Critical,
       {},
       {},
       QStringLiteral("5")},
      {8,
       QStringLiteral("no colon here"),
       QStringLiteral("请求失败："),
       MsgIcon::Critical,
       {},
       {},
       QStringLiteral("5")},
      {9, QStringLiteral("Success:Redirect->file:///etc/passwd"), {}, MsgIcon::None, {}, {}, QStringLiteral("5")},
      {10,
       QStringLiteral("Success:Message->a:b->c"),
       {},
       MsgIcon::None,
       QStringLiteral("a:b->c"),
       {},
       QStringLiteral("5")},
      // The status text is the one the reply carries, also for a status no table would know.
      {11,
       QJsonObject{{QStringLiteral("status"), 402}, {QStringLiteral("body"), QStringLiteral("Success:OK->")}},
       QStringLiteral("请求失败：Payment Required"),
       MsgIcon::Critical,
       {},
       {},
       QStringLiteral("5")},
  };
  QJsonObject goods;
  for (const Case& c : cases) {
    // Items without an answer of their own are left out, so the service falls back to its default
    // for them.
    if (!c.answer.isNull()) goods[QString::number(c.mid)] = c.answer;
  }
  setSwitches({{QStringLiteral("goods"), goods}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mid);
    // ui lives through the whole loop, so its records are emptied for each item.
    ui->boxes.clear();
    ui->notices.clear();
    ui->opened.clear();
    FakePage page;
    // The count is found through the item number: item 3 has the element "amount3".
    page.elements[QStringLiteral("amount") + QString::number(c.mid)] = QStringLiteral("5");
    usegood item;
    item.GoodID = c.mid;
    item.doc = &page;
    // The call returns once the reply has been dealt with, so the results can be read right after
    // it.
    item();
    if (c.box.isEmpty()) {
      EXPECT_TRUE(ui->boxes.isEmpty());
    } else {
      ASSERT_EQ(ui->boxes.size(), 1);
      EXPECT_EQ(ui->boxes[0].text, c.box);
      EXPECT_EQ(ui->boxes[0].icon, c.icon);
      EXPECT_EQ(ui->boxes[0].title, QStringLiteral("VELTRO"));
      EXPECT_EQ(ui->boxes[0].buttons, MsgButtons::Ok);
    }
    // Whole lists are compared, so a notice or an opened address in a row that names none fails as
    // well.
    EXPECT_EQ(ui->notices, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
    EXPECT_EQ(ui->opened, c.opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(c.opened)});
    EXPECT_EQ(page.elements.value(QStringLiteral("amount") + QString::number(c.mid)), c.amount);
  }
  EXPECT_EQ(queriesOf(QStringLiteral("goodusebox.asp")).first(), QStringLiteral("mid=1"));
}

TEST_F(SideRequestsTest, AUsedItemWithoutACountOnThePageStillSucceeds) {
  // The three contents stand for an empty count, one that is no number, and, with nullptr, a page
  // that lacks the element.
  for (const char* content : std::initializer_list<const char*>{"", "many", nullptr}) {
    ui->boxes.clear();
    FakePage page;
    if (content) page.elements[QStringLiteral("amount1")] = QLatin1String(content);
    usegood item;
    item.GoodID = 1;
    item.doc = &page;
    item();
    ASSERT_EQ(ui->boxes.size(), 1);
    EXPECT_EQ(ui->boxes[0].icon, MsgIcon::Information);
    if (content) {
      // Content that is not a number is left alone and not replaced by a computed count.
      EXPECT_EQ(page.elements.value(QStringLiteral("amount1")), QLatin1String(content));
    } else {
      // The missing element must not be created by the update either.
      EXPECT_TRUE(page.elements.isEmpty());
    }
  }
  usegood detached;  // no page at all
  detached.GoodID = 1;
  detached();
  EXPECT_EQ(ui->boxes.last().icon, MsgIcon::Information);
}

TEST_F(SideRequestsTest, UsingAnItemWithoutAConnection) {
  useClosedPort();
  usegood item;
  item.GoodID = 1;
  item();
  ASSERT_EQ(ui->boxes.size(), 1);
  EXPECT_EQ(ui->boxes[0].text, QStringLiteral("请求失败：网络错误，请检查网络连接。"));
}

TEST_F(SideRequestsTest, TheItemPageAnswerIsTyped) {
  using Outcome = SubM::GoodUse::Outcome;
  // The address is only built here; nothing is sent for item 12.
  EXPECT_EQ(SubM::GoodUseBoxAddress(12), Variable::ClientBase() + QStringLiteral("goodusebox.asp?mid=12"));
  setSwitches(
      {{QStringLiteral("goods"),
        QJsonObject{{QStringLiteral("7"), QJsonObject{{QStringLiteral("status"), 404},
                                                      {QStringLiteral("body"), QStringLiteral("Success:OK->")}}},
                    {QStringLiteral("10"), QStringLiteral("Success:Message->a:b->c")}}}});
  struct Case {
    qint32 mid;
    Outcome outcome;
    QString text;
  };
  const Case cases[] = {
      {2, Outcome::Message, QStringLiteral("道具已使用，经验加倍一小时。")},
      {3, Outcome::Redirect, DevService::httpBase() + QStringLiteral("pay/buy.asp?mid=3")},
      {4, Outcome::Refused, QStringLiteral("您的金币不足。")},
      {5, Outcome::Unknown, {}},
      {6, Outcome::Unknown, {}},  // "Success:OK" without "->": no kind
      {7, Outcome::Refused, QStringLiteral("Not Found")},
      {10, Outcome::Message, QStringLiteral("a:b->c")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mid);
    const SubM::GoodUse answer = SubM::GoodUseBox(c.mid);
    EXPECT_EQ(answer.outcome, c.outcome);
    // Text is compared only where the row names one, so these rows do not fix what an Unknown
    // answer carries.
    if (!c.text.isEmpty()) { EXPECT_EQ(answer.text, c.text); }
  }
  EXPECT_EQ(SubM::GoodUseBox(1).outcome, Outcome::Used);
  useClosedPort();
  // A lost connection has its own outcome, separate from Refused and Unknown.
  EXPECT_EQ(SubM::GoodUseBox(1).outcome, Outcome::NoConnection);
}

}  // namespace
