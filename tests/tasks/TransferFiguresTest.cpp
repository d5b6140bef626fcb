/*
 * Checks the texts made from transfer figures: percentages padded to two whole digits, and the
 * progress and speed lines in KB.
 */
#include <gtest/gtest.h>

#include "client/tasks/TransferFigures.h"

namespace {

TEST(TransferFigures, PercentPattern) {
  struct Case {
    double fraction;
    const char* text;
  };
  // Two decimals are rounded, not cut: 0.123456 is 12.3456% and shows 12.35%, and 0.99999 already
  // shows 100.00%.
  for (const Case& c : {Case{0, "00.00%"}, Case{0.05, "05.00%"}, Case{0.4568, "45.68%"}, Case{1, "100.00%"},
                        Case{0.99999, "100.00%"}, Case{0.123456, "12.35%"}, Case{0.001, "00.10%"}}) {
    EXPECT_EQ(TransferFigures::percent(c.fraction), QString::fromUtf8(c.text)) << c.fraction;
  }
}

TEST(TransferFigures, ProgressAndSpeedLines) {
  EXPECT_EQ(TransferFigures::progressLine(1024, 2048), QStringLiteral("1.00KB/2.00KB  50.00%"));
  EXPECT_EQ(TransferFigures::progressLine(0, 0), QString());
  EXPECT_EQ(TransferFigures::speedLine(1536), QStringLiteral("速度：1.50KB/s"));
}

}  // namespace
