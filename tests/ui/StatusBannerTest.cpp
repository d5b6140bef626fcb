/*
 * Checks the status banner when its slides run to their end inside the call, and the ticker that
 * turns transfer counts into display text. The banner test calls Timer2_Timer by hand as the
 * hold's clock, so no real time passes. The ticker test sends its output to a recording display;
 * each tick depends on the byte count kept from the one before, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "client/ui/MainWindowParts.h"
#include "client/ui/StatusBanner.h"
#include "client/ui/TransferTicker.h"
#include "client/tasks/TransferFigures.h"

TEST(StatusBannerTest, SlidesDownIn53StepsHoldsThreeTicksAndANewMessageReplacesTheText) {
  QWidget window;
  StatusBanner banner(&window);
  banner.Info_Face();
  EXPECT_EQ(banner.imageTop(), -720);
  EXPECT_TRUE(banner.text().isEmpty());

  banner.showMsg(QStringLiteral("登录OK."));
  // The slide is over when showMsg returns: the banner has gone from -720 to -200 in 53 steps.
  EXPECT_EQ(banner.lastSlideSteps(), 53);
  EXPECT_EQ(banner.imageTop(), -200);
  EXPECT_TRUE(banner.holding());
  banner.Timer2_Timer();
  banner.Timer2_Timer();
  EXPECT_EQ(banner.imageTop(), -200);  // still held

  banner.showMsg(QStringLiteral("OK"));  // during the hold: no slide up, the text changes
  EXPECT_EQ(banner.text(), QStringLiteral("OK"));
  // The banner already rests at -200, so one step finds it in place, and the hold count starts
  // again from 3.
  EXPECT_EQ(banner.lastSlideSteps(), 1);
  EXPECT_EQ(banner.holdCount(), 3);
  banner.Timer2_Timer();
  banner.Timer2_Timer();
  EXPECT_EQ(banner.imageTop(), -200);
  // The third tick since the new message ends the hold, and the slide back to -720 completes
  // within this call.
  banner.Timer2_Timer();
  EXPECT_FALSE(banner.holding());
  EXPECT_EQ(banner.imageTop(), -720);
  EXPECT_EQ(banner.lastSlideSteps(), 53);
}

namespace {

// Bar values and speeds are kept as lists so that a call that should not happen can be counted;
// the other texts keep just the latest value.
struct RecordingDisplay : TransferDisplay {
  void SetProgressBarVal(double pbv) override { bar.append(pbv); }
  void setLoadText(const QString& text) override { load = text; }
  void setSpeedText(const QString& text) override { speeds.append(text); }
  void setFileNameText(const QString& text) override { name = text; }
  void setFileSizeText(const QString& text) override { size = text; }
  QList<double> bar;
  QString load, name, size;
  QStringList speeds;
};

}  // namespace

TEST(TransferTickerTest, TheSpeedShowsFromTheSecondTickOfATransfer) {
  TransferTicker ticker;
  RecordingDisplay display;
  ticker.tick({1024, 2048, QStringLiteral("a.bin")}, display);
  EXPECT_EQ(display.load, QStringLiteral("1.00KB/2.00KB  50.00%"));
  EXPECT_EQ(display.bar, QList<double>{0.5});
  // The first tick has no earlier count to subtract from, so no speed is set.
  EXPECT_TRUE(display.speeds.isEmpty());
  EXPECT_EQ(display.name, QStringLiteral("文件名：a.bin"));
  EXPECT_EQ(display.size, QStringLiteral("文件大小：2.00KB"));

  ticker.tick({1536, 2048, QStringLiteral("a.bin")}, display);
  // 1536 - 1024 = 512 bytes since the tick before.
  EXPECT_EQ(display.speeds, QStringList{TransferFigures::speedLine(512)});
  ticker.tick({1536, 2048, QStringLiteral("a.bin")}, display);  // nothing sent: the speed stays
  EXPECT_EQ(display.speeds.size(), 1);

  // A finished task: the next transfer starts without a speed; a size of 0 leaves the bar alone.
  ticker.reset();
  ticker.tick({100, 0, QStringLiteral("b.bin")}, display);
  EXPECT_EQ(display.speeds.size(), 1);
  // The three entries come from the ticks before the reset; this one added none.
  EXPECT_EQ(display.bar.size(), 3);
  EXPECT_EQ(ticker.lastSendBytes(), 100);
}
