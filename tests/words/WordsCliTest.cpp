/*
 * Runs the split and describe commands through runVeltroctl and checks what a calling script would
 * see: exit status, output and error text. In these cases 0 means the command did its work, 1 that
 * describe found nothing, and 2 that the arguments were wrong. The split test runs without the dev
 * service; the describe tests require it and pass its address once by environment variable and
 * once by settings file.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/support/DevService.h"
#include "tests/support/TestFolder.h"
#include "tests/support/Veltroctl.h"

namespace {

TEST(WordsCli, Split) {
  struct Case {
    QStringList args;
    int status;
    const char* out;
  };
  // A name in which no title is found still succeeds and prints a bare line end, as the lower-case
  // "home sweet home 2" does. Status 2 covers a missing type, a type outside 1 to 3, two names and
  // no name.
  const Case cases[] = {
      {{"split", "七里香-后来", "--type", "1"}, 0, "|七里香|后来\n"},
      {{"split", "Home Sweet Home 2", "--type=2"}, 0, "|Home Sweet Home\n"},
      {{"split", "home sweet home 2", "--type", "2"}, 0, "\n"},
      {{"split", "做题精灵.exe", "--type", "3"}, 0, "|做题精灵\n"},
      {{"split", "七里香"}, 2, ""},
      {{"split", "七里香", "--type", "4"}, 2, ""},
      {{"split", "七里香", "--type", "0"}, 2, ""},
      {{"split", "a", "b", "--type", "1"}, 2, ""},
      {{"split", "--type", "1"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const CtlResult r = runVeltroctl(c.args);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), c.out);
    if (c.status == 2) { EXPECT_TRUE(r.err.contains(QStringLiteral("usage"))) << r.err.toStdString(); }
  }
}

TEST(WordsCli, Describe) {
  REQUIRE_DEVSERVICE();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VELTRO_SITE_ROOT"), DevService::httpBase());

  const CtlResult listed = runVeltroctl({"describe", "七里香", "--type", "1"}, {}, env);
  EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
  // A line feed at the end of the output would otherwise add an empty part, making 21 of the 20
  // lines.
  const QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 20);
  EXPECT_EQ(lines.first().toStdString(), "1\t七里香 简介1：旋律清新，带着夏天的味道。");
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("20\t七里香 简介20")));

  const CtlResult full = runVeltroctl({"describe", "后来", "--type", "1", "--full"}, {}, env);
  EXPECT_EQ(full.status, 0);
  // Inside a text the CR LF pairs are kept, while the "[1]" heading and the end of the entry use a
  // plain line feed.
  EXPECT_TRUE(full.out.startsWith(QStringLiteral("[1]\n后来\r\n一首关于错过的歌。\r\n写给再也回不去的人。\n")))
      << full.out.toStdString();

  const CtlResult json = runVeltroctl({"describe", "后来", "--type", "1", "--json"}, {}, env);
  EXPECT_EQ(json.status, 0);
  const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
  EXPECT_EQ(document.value(QStringLiteral("key")).toString(), QStringLiteral("后来"));
  EXPECT_EQ(document.value(QStringLiteral("type")).toInt(), 1);
  const QJsonArray entries = document.value(QStringLiteral("entries")).toArray();
  // Stops the test here, since first() on an empty array is not allowed.
  ASSERT_FALSE(entries.isEmpty()) << json.out.toStdString();
  EXPECT_EQ(entries.first().toObject().value(QStringLiteral("number")).toInt(), 1);
  EXPECT_TRUE(entries.first()
                  .toObject()
                  .value(QStringLiteral("text"))
                  .toString()
                  .startsWith(QStringLiteral("后来\r\n一首关于错过的歌。")));
  EXPECT_FALSE(entries.first().toObject().value(QStringLiteral("preview")).toString().isEmpty());

  // An empty result differs from wrong arguments: status 1, nothing on standard output and the
  // reason in the error text.
  const CtlResult none = runVeltroctl({"describe", "坏回复", "--type", "1"}, {}, env);
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.out.isEmpty());
  EXPECT_TRUE(none.err.contains(QStringLiteral("no descriptions"))) << none.err.toStdString();

  EXPECT_EQ(runVeltroctl({"describe", "七里香"}, {}, env).status, 2);
  EXPECT_EQ(runVeltroctl({"describe", "七里香", "--type", "9"}, {}, env).status, 2);
}

// A command that reaches the service without logging in still takes the service address from
// the settings file; the settings file itself is only read.
TEST(WordsCli, DescribeUsesTheSettingsFileAddress) {
  REQUIRE_DEVSERVICE();
  TestFolder folder;
  const QByteArray settings = "[Service]\r\nSiteRoot=" + DevService::httpBase().toLatin1() + "\r\n";
  folder.write(QStringLiteral("veltroset.ini"), settings);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // An inherited variable could supply the address and hide whether the settings file was used.
  env.remove(QStringLiteral("VELTRO_SITE_ROOT"));

  const CtlResult listed = runVeltroctl({"--folder", folder.path(), "describe", "七里香", "--type", "1"}, {}, env);
  EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
  EXPECT_TRUE(listed.out.startsWith(QStringLiteral("1\t七里香 简介1"))) << listed.out.toStdString();
  // Compares bytes, so even changed line ends would count as a rewrite.
  EXPECT_EQ(folder.read(QStringLiteral("veltroset.ini")), settings);
}

}  // namespace
