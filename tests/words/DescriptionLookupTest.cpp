/*
 * Checks how DescriptionLookup builds its request address, fetches and reads replies, and shapes
 * text for display. The Lookup tests go over HTTP to the dev service: SetUp points
 * VELTRO_SITE_ROOT at it, and what fetch returns is mostly compared with texts read from the
 * service's own data file. The DescriptionReply tests hand XML bytes straight to read, so they
 * need neither the service nor the environment variable.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "client/service/HttpSession.h"
#include "client/state/Variable.h"
#include "client/words/DescriptionLookup.h"
#include "platform/Cp936.h"
#include "tests/support/DevService.h"

namespace {

std::string s(const QString& text) { return text.toStdString(); }

// What the dev service serves, read from its own data file.
QStringList servedTexts(const QString& type, const QString& key) {
  // A missing file, type or key gives an empty list and no error, because Qt's JSON lookups return
  // empty values. Callers therefore check the size before they compare.
  QFile file(QStringLiteral(VELTRO_SOURCE_DIR "/devservice/lookup.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonArray entries = QJsonDocument::fromJson(file.readAll())
                                 .object()[type]
                                 .toObject()[key]
                                 .toObject()[QStringLiteral("entries")]
                                 .toArray();
  QStringList texts;
  for (const QJsonValue& v : entries) texts << v.toString();
  return texts;
}

QStringList textsOf(const QList<DescriptionLookup::Entry>& entries) {
  QStringList texts;
  for (const auto& e : entries) texts << e.text;
  return texts;
}

// The variable belongs to the whole process, so each test sets it afresh and TearDown removes it.
// A test may overwrite it in its body without affecting the next one.
class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVSERVICE();
    qputenv("VELTRO_SITE_ROOT", DevService::httpBase().toUtf8());
  }
  void TearDown() override { qunsetenv("VELTRO_SITE_ROOT"); }
};

TEST_F(Lookup, RequestAddress) {
  struct Case {
    const char* key;
    int type;
    const char* query;
  };
  // Non-ASCII characters travel as two GBK bytes each, so 七里香 becomes six escapes. The characters
  // & = # % and the space are escaped, but the | between two titles stays as it is. Types 1, 2 and
  // 3 select the FType word, and type 0 leaves it empty.
  const Case cases[] = {
      {"七里香", 1, "name=%C6%DF%C0%EF%CF%E3&FType=music"},
      {"Home Sweet Home", 2, "name=Home%20Sweet%20Home&FType=moie"},
      {"坐标换带计算", 3, "name=%D7%F8%B1%EA%BB%BB%B4%F8%BC%C6%CB%E3&FType=soft"},
      {"七里香|后来", 1, "name=%C6%DF%C0%EF%CF%E3|%BA%F3%C0%B4&FType=music"},
      {"a&FType=soft#x", 1, "name=a%26FType%3Dsoft%23x&FType=music"},  // the key cannot change the query
      {"100%", 2, "name=100%25&FType=moie"},
      {"x", 0, "name=x&FType="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(s(DescriptionLookup::requestUrl(QString::fromUtf8(c.key), c.type)),
              s(Variable::ClientBase() + QStringLiteral("FileLookUp.asp?")) + c.query);
  }
  EXPECT_EQ(s(Variable::ClientBase()), s(DevService::httpBase()) + "veltro/client/");
}

TEST_F(Lookup, ANonAsciiKeyTravelsAsGbkPercentEscapes) {
  // The random marker makes the query unique, so a match in the log can only come from this run.
  // Id128 yields plain hex digits without braces or hyphens, which need no escaping.
  const QString marker = QUuid::createUuid().toString(QUuid::Id128);
  EXPECT_TRUE(DescriptionLookup::fetch(QStringLiteral("七里香") + marker, 1).isEmpty());
  const QByteArray log =
      HttpSession::instance().get(QUrl(DevService::httpBase() + QStringLiteral("_dev/lookup-log")), {}).body;
  const QJsonArray queries = QJsonDocument::fromJson(log).object()[QStringLiteral("queries")].toArray();
  const QString expected = QStringLiteral("name=%C6%DF%C0%EF%CF%E3") + marker + QStringLiteral("&FType=music");
  // The log may hold queries from other tests, so the whole list is searched instead of its last
  // item.
  bool found = false;
  for (const QJsonValue& q : queries) found = found || q.toString() == expected;
  EXPECT_TRUE(found) << s(QString::fromUtf8(log));
}

TEST_F(Lookup, TakesAtMostTwentyEntriesFromAGb2312Reply) {
  const QStringList served = servedTexts(QStringLiteral("music"), QStringLiteral("七里香"));
  // The data must hold more than twenty texts, or the limit would not be exercised.
  ASSERT_EQ(served.size(), 25);
  const QList<DescriptionLookup::Entry> entries = DescriptionLookup::fetch(QStringLiteral("七里香"), 1);
  ASSERT_EQ(entries.size(), 20);
  EXPECT_EQ(textsOf(entries), served.mid(0, 20));
  // These texts fit within the preview length, so preview and text are equal.
  for (const auto& e : entries) EXPECT_EQ(e.preview, e.text);
}

TEST_F(Lookup, GbkAndUtf8RepliesDecodeAlike) {
  struct Case {
    const char* type;
    int lType;
    const char* key;
  };
  const Case cases[] = {
      {"music", 1, "七里香|后来"},  // declared GBK
      {"soft", 3, "坐标换带计算"},  // declared GB2312
      {"soft", 3, "做题精灵"},      // UTF-8
      {"music", 1, "富士山下"},     // GBK text under a GB2312 label
      {"moie", 2, "The Ring"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const QStringList served = servedTexts(QString::fromUtf8(c.type), QString::fromUtf8(c.key));
    // A failed fetch also returns an empty list, so without this check a missing key would compare
    // equal to a failure.
    ASSERT_FALSE(served.isEmpty());
    EXPECT_EQ(textsOf(DescriptionLookup::fetch(QString::fromUtf8(c.key), c.lType)), served);
  }
}

TEST_F(Lookup, PreviewIsTheFirst220Characters) {
  const QStringList served = servedTexts(QStringLiteral("moie"), QStringLiteral("Home Sweet Home"));
  // value(0) gives an empty string when nothing was served, where an index would be out of range.
  // With 300 characters the text is longer than the 220 of the preview.
  ASSERT_EQ(served.value(0).size(), 300);
  const QList<DescriptionLookup::Entry> entries = DescriptionLookup::fetch(QStringLiteral("Home Sweet Home"), 2);
  ASSERT_EQ(entries.size(), served.size());
  EXPECT_EQ(entries[0].preview.size(), 220);
  EXPECT_EQ(entries[0].preview, served[0].left(220));
  EXPECT_EQ(entries[0].text.size(), 300);
  EXPECT_EQ(entries[0].text, served[0]);
}

TEST_F(Lookup, ShownTextHasCrLfAndNoCapitalBreakMarks) {
  const QList<DescriptionLookup::Entry> entries = DescriptionLookup::fetch(QStringLiteral("后来"), 1);
  ASSERT_GE(entries.size(), 2);
  EXPECT_EQ(s(DescriptionLookup::shownText(entries[0].text)), "后来\r\n一首关于错过的歌。\r\n写给再也回不去的人。");
  EXPECT_EQ(s(DescriptionLookup::shownText(entries[1].text)), "后来 简介：小写的<br>标记原样保留。");

  struct Case {
    const char* text;
    const char* shown;
  };
  // Capital marks are removed, not turned into line breaks, so a<BR>b becomes ab. Each LF gains a
  // CR even if one already precedes it. In <B<BR>R>, taking out the inner mark leaves a new <BR>,
  // which stays.
  const Case cases[] = {
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\r\nb"},  // every LF, as the text box's replacement does
      {"a<BR>b<BR><BR>", "ab"},
      {"a<br>b<Br>", "a<br>b<Br>"},
      {"<B<BR>R>", "<BR>"},  // one pass
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s(DescriptionLookup::shownText(QString::fromUtf8(c.text))), c.shown) << c.text;
  }
}

TEST_F(Lookup, FailuresGiveNoEntries) {
  for (const char* key : {"坏回复", "失败", "空文档", "无条目", "没有这个键"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(DescriptionLookup::fetch(QString::fromUtf8(key), 1).isEmpty());
  }
  // This replaces the address from SetUp, so it has to follow the loop, which still needs the
  // service. The expected empty result also shows that the root is read anew for a request: with
  // the old address this key would give twenty entries.
  qputenv("VELTRO_SITE_ROOT", "http://127.0.0.1:1/");  // nothing listens there
  EXPECT_TRUE(DescriptionLookup::fetch(QStringLiteral("七里香"), 1).isEmpty());
}

TEST(DescriptionReply, ReadsChildrenOfTheRoot) {
  struct Case {
    const char* name;
    QByteArray xml;
    QStringList texts;
  };
  // The body carries no declaration, so the same bytes can be put behind both a GBK and a GB2312
  // label.
  const QByteArray gbkBody = Cp936::encode(u"<r><d>七里香</d><d>后来</d></r>");
  // Each child element of the root becomes one entry holding all the text inside it, so a<i>b</i>c
  // reads as abc and an empty element still counts as an empty entry. Text and CDATA directly
  // under the root are entries too, while blank text is skipped. An error anywhere drops
  // everything: the unclosed document loses its complete first element as well.
  const Case cases[] = {
      {"utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><d>七里香</d></r>", {"七里香"}},
      {"gbk", "<?xml version=\"1.0\" encoding=\"GBK\"?>" + gbkBody, {"七里香", "后来"}},
      {"gb2312", "<?xml version=\"1.0\" encoding=\"gb2312\"?>" + gbkBody, {"七里香", "后来"}},
      // 镕 is GBK only: a GB2312 label over GBK bytes is read as code page 936
      {"gb2312 label, GBK text",
       "<?xml version=\"1.0\" encoding=\"GB2312\"?><r><d>\xD6\xEC\xE9\x46\xBB\xF9</d></r>",
       {"朱镕基"}},
      {"euc-cn label, GBK text",
       "<?xml version='1.0' encoding='euc-cn'?><r><d>\xD6\xEC\xE9\x46\xBB\xF9</d></r>",
       {"朱镕基"}},
      {"no declaration", "<r><d>a</d><d>b</d></r>", {"a", "b"}},
      {"blank text, comments and instructions",
       "<r>\n  <d>a</d>\n  <!-- x -->\n  <?pi y?>\n  <d>b</d>\n</r>",
       {"a", "b"}},
      {"text of nested elements", "<r><d>a<i>b</i>c</d><d/></r>", {"abc", ""}},
      {"text and CDATA children", "<r>top<d>a</d><![CDATA[<BR>]]></r>", {"top", "a", "<BR>"}},
      {"escapes and line ends", "<r><d>&lt;BR&gt;&amp;&#13;&#10;x\ny</d></r>", {"<BR>&\r\nx\ny"}},
      {"attributes are no entries", "<r a=\"1\"><d b=\"2\">t</d></r>", {"t"}},
      {"empty root", "<r/>", {}},
      {"not XML", "VELTROWEBMESSAGE return=OK", {}},
      {"unclosed", "<r><d>a</d>", {}},
      {"declaration only", "<?xml version=\"1.0\"?>", {}},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-none\"?><r><d>a</d></r>", {}},
      {"empty", "", {}},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><r><d>&e;</d></r>",
       {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textsOf(DescriptionLookup::read(c.xml)), c.texts);
  }
}

TEST(DescriptionReply, CutsAfterTwentyAndPreviewsByCharacters) {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><r>";
  // Numbered texts show which twenty are kept: the first ones, in document order.
  for (int i = 1; i <= 25; ++i) xml += "<d>" + QByteArray::number(i) + "</d>";
  xml += "</r>";
  const auto entries = DescriptionLookup::read(xml);
  ASSERT_EQ(entries.size(), 20);
  EXPECT_EQ(entries.front().text, QStringLiteral("1"));
  EXPECT_EQ(entries.back().text, QStringLiteral("20"));

  // 221 characters is one more than the preview holds. In UTF-8 they take 663 bytes, so a limit
  // counted in bytes would cut far too early.
  const QString chinese = QStringLiteral("简").repeated(221);
  const auto one = DescriptionLookup::read("<r><d>" + chinese.toUtf8() + "</d></r>");
  ASSERT_EQ(one.size(), 1);
  EXPECT_EQ(one[0].preview, chinese.left(220));
  EXPECT_EQ(one[0].text, chinese);

  // A character outside the BMP is never cut in half at the preview's end.
  const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  // After 219 letters the pair fills units 220 and 221, so a cut at 220 would fall between its
  // halves. The preview ends at 219 instead, while the full text keeps all 222 units.
  const QString split = QStringLiteral("a").repeated(219) + pair + QStringLiteral("b");
  const auto cut = DescriptionLookup::read("<r><d>" + split.toUtf8() + "</d></r>");
  ASSERT_EQ(cut.size(), 1);
  EXPECT_EQ(cut[0].preview, QStringLiteral("a").repeated(219));
  EXPECT_EQ(cut[0].text, split);
}

}  // namespace
