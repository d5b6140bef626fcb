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

// Compared as a number: negative and fractional counts are counts (not 0, so the agreement is
// not due); text that is no number counts as 0.
TEST_F(InstallTest, RunningCountReadsAsANumber) {
  const struct {
    const char* stored;
    double count;
  } cases[] = {
      {nullptr, 0},
      {"0", 0},
      {"3", 3},
      {" 7 ", 7},
      {"-3", -3},
      {"1.5", 1.5},
      {"0.0", 0},
      {"abc", 0},
      {"3x", 0},
      {"", 0},
      {"inf", 0},
      {"nan", 0},
      {"99999999999", 99999999999.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    TearDown();
    SetUp();
    if (c.stored)
      UserSettings::SaveSetting(QStringLiteral("Main"), QStringLiteral("RunningCount"), QString::fromLatin1(c.stored));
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
  // A large count still goes up by one without wrapping round to 0 or below; others by the same
  // rule of numbers.
  const std::pair<const char*, const char*> cases[] = {
      {"99999999999", "100000000000"}, {"-3", "-2"}, {"1.5", "2.5"}, {"abc", "1"}};
  for (const auto& [before, after] : cases) {
    UserSettings::SaveSetting(QStringLiteral("Main"), QStringLiteral("RunningCount"), QString::fromLatin1(before));
    Agreement::accept();
    EXPECT_EQ(stored(), QString::fromLatin1(after)) << before;
  }
}

}  // namespace
