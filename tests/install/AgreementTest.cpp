#include <gtest/gtest.h>

#include "client/install/Agreement.h"
#include "client/state/UserSettings.h"
#include "tests/install/InstallFixture.h"

namespace {

TEST_F(InstallTest, TheAgreementTextHoldsEveryPartThePictureDraws) {
  const Agreement::Content content = Agreement::content();
  EXPECT_EQ(content.title, QStringLiteral("VELTRO网络存储专家"));
  EXPECT_FALSE(content.slogan.isEmpty());
  EXPECT_EQ(content.welcome.size(), 2);
  EXPECT_EQ(content.rules.size(), 4);
  EXPECT_TRUE(content.rules.at(1).contains(QStringLiteral("解压密码")));
  EXPECT_EQ(content.consequences.size(), 2);
  EXPECT_EQ(content.acceptLabel, QStringLiteral("我将严格遵守以上协议"));
  EXPECT_EQ(content.refuseLabel, QStringLiteral("我不能遵守以上协议"));
}

TEST_F(InstallTest, RunningCountReadsOnlyWholeNumbersOfZeroOrMore) {
  const struct {
    const char* stored;
    int count;
  } cases[] = {
      {nullptr, 0}, {"0", 0}, {"3", 3}, {" 7 ", 7}, {"-2", 0}, {"abc", 0}, {"3x", 0}, {"", 0},
      {"99999999999", 2147483646},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    TearDown();
    SetUp();
    if (c.stored) UserSettings::SaveSetting(QStringLiteral("Main"), QStringLiteral("RunningCount"), QString::fromLatin1(c.stored));
    EXPECT_EQ(Agreement::runningCount(), c.count);
  }
}

TEST_F(InstallTest, AcceptAddsOneAndRefuseStoresZero) {
  const auto stored = [] { return UserSettings::GetSetting(QStringLiteral("Main"), QStringLiteral("RunningCount")); };
  Agreement::accept();
  EXPECT_EQ(stored(), QStringLiteral("1"));
  Agreement::accept();
  EXPECT_EQ(stored(), QStringLiteral("2"));
  EXPECT_TRUE(Agreement::refuse());
  EXPECT_EQ(stored(), QStringLiteral("0"));
  // The largest count still goes up by one without wrapping round to 0 or below.
  UserSettings::SaveSetting(QStringLiteral("Main"), QStringLiteral("RunningCount"), QStringLiteral("99999999999"));
  Agreement::accept();
  EXPECT_EQ(stored(), QStringLiteral("2147483647"));
}

}  // namespace
