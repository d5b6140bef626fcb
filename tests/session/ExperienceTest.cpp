#include <gtest/gtest.h>

#include "client/session/Experience.h"

namespace {

TEST(Experience, LevelThresholds) {
  struct Case {
    qint16 level;
    double points;
  };
  for (const Case& c :
       {Case{-1, 0}, Case{0, 0}, Case{1, 240}, Case{2, 720}, Case{3, 1440}, Case{32767, 120.0 * 32767 * 32768}}) {
    EXPECT_EQ(SubM::getLevelExp(c.level), c.points) << c.level;
  }
}

TEST(Experience, PanelTexts) {
  struct Case {
    qint16 level;
    qint32 lExp;
    double xExp;
    qint32 doubleExp;
    const char* points;
    const char* boost;
    const char* time;
  };
  const Case cases[] = {
      // Doubled minutes run out before the level: the rest at the plain rate, plus those minutes.
      {1, 40, 1, 10, "升级所需点数:200", "升级加速：开", "预计升级时间:40分钟"},
      // The doubled minutes alone reach it.
      {1, 40, 1, 30, "升级所需点数:200", "升级加速：开", "预计升级时间:25分钟"},
      {1, 40, 1, 0, "升级所需点数:200", "升级加速：关", "预计升级时间:50分钟"},
      {1, 40, 1, -5, "升级所需点数:200", "升级加速：关", "预计升级时间:55分钟"},
      // Two digits at least, also for a level already passed.
      {1, 235, 1, 0, "升级所需点数:05", "升级加速：关", "预计升级时间:01分钟"},
      {1, 243, 1, 1, "升级所需点数:-03", "升级加速：开", "预计升级时间:00分钟"},
      // boost 1 × 8 × 0.3125 = 2.5 rounds to 2 (halves to even): not above rest 2, so the plain rate.
      {1, 238, 0.3125, 1, "升级所需点数:02", "升级加速：开", "预计升级时间:01分钟"},
      // No gain rate: the time cannot be told.
      {1, 40, 0, 10, "升级所需点数:200", "升级加速：开", "预计升级时间:--分钟"},
  };
  for (const Case& c : cases) {
    const Experience::PanelTexts t = Experience::panelTexts(c.level, c.lExp, c.xExp, c.doubleExp);
    EXPECT_EQ(t.pointsNeeded, QString::fromUtf8(c.points)) << c.lExp << " " << c.doubleExp;
    EXPECT_EQ(t.boost, QString::fromUtf8(c.boost)) << c.lExp << " " << c.doubleExp;
    EXPECT_EQ(t.levelUpTime, QString::fromUtf8(c.time)) << c.lExp << " " << c.doubleExp;
  }
}

TEST(Experience, OneSecondAddsAFifteenthOfTheRateHalvesToEven) {
  struct Case {
    qint32 lExp;
    double xExp;
    qint32 after;
  };
  for (const Case& c : {Case{40, 1, 40}, Case{40, 15, 41}, Case{40, 7.5, 40}, Case{41, 7.5, 42}, Case{40, 22.5, 42},
                        Case{40, 30, 42}, Case{2147483647, 15, 2147483647}}) {
    EXPECT_EQ(Experience::afterOneSecond(c.lExp, c.xExp), c.after) << c.lExp << " + " << c.xExp;
  }
}

}  // namespace
