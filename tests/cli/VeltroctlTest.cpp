/*
 * Runs veltroctl for the commands that need neither a user nor the service, and checks the exact
 * stdout and the exit status. A table covers digests, the version and malformed command lines; a
 * second test compares the digest of Chinese text with the one the client's own class computes in
 * the test process.
 */
#include <gtest/gtest.h>

#include "client/digest/Md5Encrypt.h"
#include "tests/support/Veltroctl.h"

namespace {

TEST(Veltroctl, Md5AndVersion) {
  struct Case {
    QStringList args;
    int status;
    const char* out;
  };
  // The 16-digit form, also the default, is the middle of the 32-digit one in lower case: 90015098
  // 3CD24FB0D6963F7D 28E17F72 gives 3cd24fb0d6963f7d. An empty text is a valid argument with
  // status 0, while a missing one is status 2.
  const Case cases[] = {
      {{QStringLiteral("md5"), QString()}, 0, "8f00b204e9800998\n"},
      {{QStringLiteral("md5"), QStringLiteral("abc"), QStringLiteral("--bits"), QStringLiteral("32")},
       0,
       "900150983CD24FB0D6963F7D28E17F72\n"},
      {{QStringLiteral("md5"), QStringLiteral("abc"), QStringLiteral("--bits=16")}, 0, "3cd24fb0d6963f7d\n"},
      {{QStringLiteral("version")}, 0, "2.0.107\n"},
      {{QStringLiteral("md5")}, 2, ""},
      {{QStringLiteral("md5"), QStringLiteral("abc"), QStringLiteral("--bits"), QStringLiteral("8")}, 2, ""},
      {{QStringLiteral("md5"), QStringLiteral("abc"), QStringLiteral("--bits")}, 2, ""},
      {{QStringLiteral("md5"), QStringLiteral("a"), QStringLiteral("b")}, 2, ""},
      {{QStringLiteral("nosuchcommand")}, 2, ""},
      {{}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const CtlResult r = runVeltroctl(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, QString::fromUtf8(c.out));
    if (c.status == 2) { EXPECT_TRUE(r.err.contains(QStringLiteral("usage"))) << r.err.toStdString(); }
  }
}

TEST(Veltroctl, Md5OfChineseTextUsesTheCharacterRule) {
  const CtlResult r =
      runVeltroctl({QStringLiteral("md5"), QStringLiteral("密码"), QStringLiteral("--bits"), QStringLiteral("32")});
  EXPECT_EQ(r.status, 0);
  // The argument arrives as the same text the core digests (not its UTF-8 bytes one by one).
  EXPECT_EQ(r.out.trimmed(), Md5Encrypt::shared().Md5(QStringLiteral("密码"), 32));
}

}  // namespace
