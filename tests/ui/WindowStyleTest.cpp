/*
 * Checks the window styling on real windows: colour key, opacity and drop shadow. Besides Qt's own
 * state, the tests read pixels back from the screen and click through xdotool, so they need a
 * display on which the windows really appear. Masks and pixels change some time after the call, so
 * such checks wait up to five seconds.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QProcess>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "client/ui/WindowStyle.h"

namespace {

// Equals the QColor(255, 0, 255) fill of the layered window; red and blue are the same, so their
// order in the number does not matter.
constexpr quint32 kMagenta = 0x00FF00FFu;

// A borderless window filled with one colour, with an optional white square in the middle;
// it counts the presses it receives.
class Painted final : public QWidget {
 public:
  Painted(QColor fill, bool square) : QWidget(nullptr, Qt::FramelessWindowHint), fill_(fill), square_(square) {}
  int presses = 0;
  // A null rectangle when there is no square. Otherwise it starts at x 40 plus the shift, so a
  // shift of 30 covers x 70 to 129, still inside a window 140 wide.
  QRect square() const { return square_ ? QRect(40, 30, 60, 40).translated(shift_, 0) : QRect(); }
  void shiftSquare(int by) {
    shift_ = by;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), fill_);
    if (square_) painter.fillRect(square(), Qt::white);
  }
  void mousePressEvent(QMouseEvent*) override { ++presses; }

 private:
  QColor fill_;
  bool square_;
  int shift_ = 0;
};

// The exclusive or keeps the points that lie in just one region, so an empty result means equal
// areas.
bool sameRegion(const QRegion& a, const QRegion& b) { return (a ^ b).isEmpty(); }

// Reads the screen rather than the widget, so the result includes whatever window shows through or
// lies on top.
QColor screenPixel(const QPoint& global) {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

// A real pointer click, so the window system chooses which window receives it. The timeout command
// ends a hanging xdotool after ten seconds, which gives a nonzero status and false here.
bool clickAt(const QPoint& global) {
  return QProcess::execute(QStringLiteral("timeout"),
                           {QStringLiteral("10"), QStringLiteral("xdotool"), QStringLiteral("mousemove"),
                            QStringLiteral("--sync"), QString::number(global.x()), QString::number(global.y()),
                            QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

TEST(SetTransparent, KeyColourIsSeeThroughAndLetsClicksPass) {
  Painted below(QColor(0, 160, 0), false);
  below.setGeometry(300, 300, 140, 100);
  below.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
  Painted layered(QColor(255, 0, 255), true);
  // Same place and size as the window below, so each key pixel has green right behind it.
  layered.setGeometry(300, 300, 140, 100);
  SetTransparent(&layered, 255, kMagenta);
  layered.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&layered));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !layered.windowHandle()->mask().isEmpty(); }, 5000));

  const QPoint keyPoint(10, 10);
  const QPoint squarePoint = layered.square().center();
  EXPECT_FALSE(layered.windowHandle()->mask().contains(keyPoint));
  EXPECT_TRUE(layered.windowHandle()->mask().contains(squarePoint));
  // Stricter than the two point checks: the mask must be the square exactly, with no key pixels
  // left at its edges.
  EXPECT_TRUE(sameRegion(layered.windowHandle()->mask(), QRegion(layered.square())));
  EXPECT_DOUBLE_EQ(layered.windowOpacity(), 1.0);

  // On the screen the key pixels show the window beneath, the rest the layered window.
  EXPECT_TRUE(QTest::qWaitFor([&] { return screenPixel(layered.mapToGlobal(keyPoint)) == QColor(0, 160, 0); }, 5000));
  EXPECT_EQ(screenPixel(layered.mapToGlobal(squarePoint)), QColor(Qt::white));

  ASSERT_TRUE(clickAt(layered.mapToGlobal(keyPoint)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return below.presses == 1; }, 5000));
  ASSERT_TRUE(clickAt(layered.mapToGlobal(squarePoint)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return layered.presses == 1; }, 5000));
  // Still 1 from the first click, so the click on the square did not reach the lower window as
  // well.
  EXPECT_EQ(below.presses, 1);

  // The mask follows the drawing.
  layered.shiftSquare(30);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return sameRegion(layered.windowHandle()->mask(), QRegion(layered.square())); }, 5000));
}

TEST(SetTransparent, OpacityAndTheLimitOf256) {
  struct Case {
    qint16 alpha;
    bool applies;
    double opacity;
  };
  // Values 0 to 255 apply and make the window frameless; negative ones and those from 256 up leave
  // it untouched. 240 gives 240/255, about 0.941, while 0 applies but keeps the opacity at 1.0.
  const Case cases[] = {
      {240, true, 240.0 / 255.0}, {255, true, 1.0},  {0, true, 1.0},   {1, true, 1.0 / 255.0},
      {256, false, 1.0},          {300, false, 1.0}, {-1, false, 1.0}, {32767, false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    QWidget window;  // an ordinary framed window
    window.resize(120, 80);
    SetTransparent(&window, c.alpha, kMagenta);
    EXPECT_EQ(bool(window.windowFlags() & Qt::FramelessWindowHint), c.applies);
    EXPECT_EQ(window.findChild<QObject*>(QStringLiteral("colourKey")) != nullptr, c.applies);
    // The tolerance is a little over one alpha step, 1/255 or about 0.0039, to allow for rounding
    // in the stored opacity.
    EXPECT_NEAR(window.windowOpacity(), c.opacity, 0.005);
  }
}

TEST(SetDropShadow, ASoftShadowBelowAndRightThatFollowsTheWindow) {
  Painted backdrop(QColor(250, 250, 250), false);
  backdrop.setGeometry(100, 100, 500, 400);
  backdrop.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
  Painted popup(QColor(20, 120, 160), false);
  popup.setGeometry(200, 200, 120, 80);
  SetDropShadow(&popup);
  SetDropShadow(&popup);  // once is enough
  popup.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
  const auto shadows = popup.findChildren<QWidget*>(QStringLiteral("dropShadow"));
  ASSERT_EQ(shadows.size(), 1);
  QWidget* shadow = shadows.front();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shadow->isVisible(); }, 5000));
  EXPECT_TRUE(shadow->geometry().contains(popup.geometry()));
  // The popup is 120 by 80, so (60, 40) is its middle; the shadow's mask must leave that spot out,
  // or the shadow could cover the window.
  EXPECT_FALSE(shadow->mask().contains(shadow->mapFromGlobal(popup.mapToGlobal(QPoint(60, 40)))));
  EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));

  // Darker just below and right of the window, untouched above and far away.
  const QPoint below = popup.mapToGlobal(QPoint(60, popup.height() + 2));
  const QPoint above = popup.mapToGlobal(QPoint(60, -12));
  // Waits for the shadow first: the backdrop's lightness is 250, and the unchanged pixels checked
  // next would match even before any shadow was drawn.
  EXPECT_TRUE(QTest::qWaitFor([&] { return screenPixel(below).lightness() < 235; }, 5000));
  EXPECT_EQ(screenPixel(above), QColor(250, 250, 250));
  EXPECT_EQ(screenPixel(popup.mapToGlobal(QPoint(60, popup.height() + 30))), QColor(250, 250, 250));
  EXPECT_EQ(screenPixel(popup.mapToGlobal(QPoint(60, 40))), QColor(20, 120, 160));

  popup.hide();
  // The shadow must be hidden as soon as hide() returns, while the screen gets time to repaint the
  // backdrop.
  EXPECT_FALSE(shadow->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return screenPixel(below) == QColor(250, 250, 250); }, 5000));
}

}  // namespace
